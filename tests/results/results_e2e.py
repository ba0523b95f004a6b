#!/usr/bin/python3
"""tallyresults end to end: the built program on fixture boards, its files
read the way their readers read them (a terminal emulator for the ANSI
bulletin, a JSON Schema validator, an HTML parser and headless Chromium).

Usage: results_e2e.py CASE   (formats, html, hostile, secret)
Exit 0 passed, 1 failed, 77 skipped (a tool the case needs is missing)."""

import html.parser
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
TESTDATA = os.path.join(HERE, "testdata")
SCHEMA = os.path.join(ROOT, "docs", "results.schema.json")
BIN = os.environ.get("TALLY_BIN_DIR", os.path.join(ROOT, "build", "bin"))
SKIP = 77
NOW = "1700000000"  # SOURCE_DATE_EPOCH of every run: 2023-11-14 22:13:20 UTC


class Failed(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failed(message)


def booth(question, answers, votes, total=None, allow_add=0, mandatory=0, deleted=0,
          creator=b"SYSOP", created=786636187):
    """One 613-byte booth record, field by field."""
    out = question.ljust(71, b"\0")[:71]
    for k in range(15):
        out += (answers[k] if k < len(answers) else b"").ljust(31, b"\0")[:31]
    counts = list(votes) + [0] * (15 - len(votes))
    out += struct.pack("<h15hh", len(answers), *counts, sum(votes) if total is None else total)
    out += bytes([allow_add, mandatory, deleted]) + creator.ljust(36, b"\0")[:36]
    out += struct.pack("<I", created)
    assert len(out) == 613
    return out


def voter(name, marks):
    return name.ljust(36, b"\0") + bytes(marks).ljust(200, b"\0")


VOTERS = [b"Zebedee Quux", b"Marigold Vantablack", b"Oswin Pettifer"]


def fixture_board():
    """The board the byte-for-byte files are made from."""
    return b"".join([
        booth(b"What is your favourite colour?", [b"Red", b"Green", b"Blue"], [1, 1, 1],
              creator=b"Ada Lovelace", allow_add=1),
        booth(b"A deleted question", [b"Gone"], [5], deleted=1),
        booth(b"Nobody has voted on this one", [b"Yes", b"No"], [0, 0], mandatory=1),
        booth(b"How many hours a day do you spend on the BBS, counting the chat too?",
              [b"An answer filling its 30 bytes", b"Less than one"], [400, 600],
              creator=b"A creator whose name fills 35 chars"),
        booth(b"Fifteen answers", [b"Answer %d" % k for k in range(1, 16)],
              [k * 3 for k in range(15)], created=1234567890),
        booth(b"One answer gets all the votes", [b"All of them", b"None"], [7, 0]),
        booth(b"One vote of forty", [b"One of forty", b"The rest"], [1, 39]),
    ])


HOSTILE = [
    b"</script><script>alert(1)</script>",
    b"`bright red`Red?`flashing` & <b>bold</b> \"q\" 'a'",
    b"\x1b[2J\x1b[31mESC\x07bell\x1a\x08\x0d\x0a\x01\x7f",
    b"<!-- --> <![CDATA[ ]]> &amp; &#60; \\u003c",
]


def hostile_board():
    return b"".join(booth(text[:70], [text[:30], b"\x1b[5m" + text[:20]], [2, 1],
                          creator=text[:35]) for text in HOSTILE)


def run_results(directory, args, expect=0):
    env = dict(os.environ, TZ="UTC", SOURCE_DATE_EPOCH=NOW)
    env.pop("TALLY", None)
    env.pop("tally", None)
    result = subprocess.run([os.path.join(BIN, "tallyresults")] + args, cwd=directory, env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
    check(result.returncode == expect,
          "tallyresults %s ended %d:\n%s" % (args, result.returncode, result.stdout.decode()))
    return result.stdout


def board_dir(board_bytes, voters=b""):
    directory = tempfile.mkdtemp(prefix="tally-results-")
    with open(os.path.join(directory, "TALLYBOX.QST"), "wb") as f:
        f.write(board_bytes)
    if voters:
        with open(os.path.join(directory, "TALLYBOX.USR"), "wb") as f:
            f.write(voters)
    return directory


def read(directory, name):
    with open(os.path.join(directory, name), "rb") as f:
        return f.read()


def same_as_golden(data, golden):
    path = os.path.join(TESTDATA, golden)
    if os.environ.get("TALLY_UPDATE_GOLDEN"):
        with open(path, "wb") as f:
            f.write(data)
    with open(path, "rb") as f:
        expected = f.read()
    if data != expected:
        at = next((i for i in range(min(len(data), len(expected))) if data[i] != expected[i]),
                  min(len(data), len(expected)))
        raise Failed("%s differs from the golden file at byte %d: %r against %r" %
                     (golden, at, data[at:at + 40], expected[at:at + 40]))


def ansi_screen(data):
    """The bulletin as a terminal shows it: the text up to the Ctrl-Z, on a
    screen tall enough that nothing scrolls away."""
    import pyte
    text = data[:data.index(b"\x1a")].decode("cp437")
    screen = pyte.Screen(80, text.count("\n") + 2)
    pyte.Stream(screen).feed(text)
    return screen


def check_boxes(screen):
    """Every box: left border in column 5, right border in column 69, shadow
    in 70-71, the shadow line from column 8 to 71; returns the box count."""
    lines = [screen.display[y] for y in range(screen.lines)]
    boxes = 0
    for y, line in enumerate(lines):
        if line[5] != "\u2554":
            continue
        boxes += 1
        check(line[69] == "\u2557", "top border ends at column 69: %r" % line)
        y2 = y + 1
        while lines[y2][5] != "\u255a":
            row = lines[y2]
            check(row[5] in "\u2551\u2560\u255f", "left border in column 5: %r" % row)
            check(row[69] in "\u2551\u2563\u2562", "right border in column 69: %r" % row)
            if y2 > y + 1:
                check(row[70:72] == "\u2592\u2592", "shadow in 70-71: %r" % row)
            check(row[72:].strip() == "", "nothing right of the shadow: %r" % row)
            y2 += 1
        check(lines[y2][69] == "\u255d" and lines[y2][70:72] == "\u2592\u2592",
              "bottom border: %r" % lines[y2])
        check(lines[y2 + 1] == " " * 8 + "\u2592" * 64 + " " * 8,
              "shadow line: %r" % lines[y2 + 1])
        for x in range(6, 69):
            check(lines[y][x] == "\u2550", "top border at %d: %r" % (x, lines[y]))
    return boxes


def check_sauce(data, lines_expected):
    sauce = data[-128:]
    check(data[-129] == 0x1a, "a Ctrl-Z before SAUCE")
    check(data.count(b"\x1a") == 1 + sauce.count(b"\x1a"), "one Ctrl-Z, before SAUCE")
    check(sauce[:7] == b"SAUCE00", "SAUCE id")
    size, data_type, file_type, width, lines = struct.unpack("<IBBHH", sauce[90:100])
    check(size == len(data) - 129, "SAUCE file size %d of %d" % (size, len(data) - 129))
    check((data_type, file_type, width) == (1, 1, 80), "character, ANSI, 80 columns")
    check(lines == lines_expected, "SAUCE lines %d, %d drawn" % (lines, lines_expected))
    check(sauce[82:90] == b"20231114", "SAUCE date %r" % sauce[82:90])
    return sauce[7:42].decode("cp437").rstrip(), sauce[42:62].decode("cp437").rstrip()


def validate_json(data):
    import jsonschema
    with open(SCHEMA) as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    document = json.loads(data.decode("utf-8"))
    jsonschema.Draft202012Validator(schema).validate(document)
    return document


class PageParser(html.parser.HTMLParser):
    """Collects elements and text, and checks that every element is closed
    in order (the page is written as well-formed markup)."""
    VOID = {"meta", "br", "img", "link"}

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.open = []
        self.tags = set()
        self.text = []
        self.attributes = []
        self.errors = []

    def handle_starttag(self, tag, attrs):
        self.tags.add(tag)
        self.attributes.extend(attrs)
        if tag not in self.VOID:
            self.open.append(tag)

    def handle_endtag(self, tag):
        if not self.open or self.open[-1] != tag:
            self.errors.append("</%s> closes %s" % (tag, self.open[-1:] or "nothing"))
        else:
            self.open.pop()

    def handle_data(self, data):
        self.text.append(data)

    def handle_comment(self, data):
        self.errors.append("a comment: %r" % data)


def parse_page(data):
    parser = PageParser()
    parser.feed(data.decode("utf-8"))
    parser.close()
    check(not parser.errors and not parser.open, "markup: %s %s" % (parser.errors, parser.open))
    allowed = {"html", "head", "meta", "title", "style", "body", "main", "h1", "h2", "p", "time",
               "section", "ol", "li", "div", "span"}
    check(parser.tags <= allowed, "unexpected elements %s" % (parser.tags - allowed))
    for name, value in parser.attributes:
        check(name in {"lang", "charset", "name", "content", "http-equiv", "class", "datetime",
                       "style"}, "attribute %s" % name)
        if name == "style":
            check(re.fullmatch(r"width:\d{1,3}%", value), "style %r" % value)
    lowered = data.lower()
    for outside in (b"<script", b"src=", b"href=", b"url(", b"@import", b"http://"):
        check(outside not in lowered, "the page refers outside: %r" % outside)
    return parser


def chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


def open_in_chromium(page, png, width=412, height=1400):
    """Renders `page` headless into `png`; returns the console messages, or
    None when Chromium cannot start here."""
    browser = chromium()
    if not browser:
        return None
    profile = tempfile.mkdtemp(prefix="tally-chromium-")
    try:
        result = subprocess.run(
            [browser, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--user-data-dir=" + profile, "--enable-logging=stderr", "--v=0",
             "--window-size=%d,%d" % (width, height), "--screenshot=" + png,
             "file://" + page], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    except (OSError, subprocess.TimeoutExpired):
        return None
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    if not os.path.exists(png) or os.path.getsize(png) == 0:
        return None
    log = result.stdout.decode("utf-8", "replace")
    return [line for line in log.splitlines() if "CONSOLE" in line]


# --- cases -------------------------------------------------------------------

def case_formats():
    directory = board_dir(fixture_board())
    run_results(directory, ["--board", "Vantor's BBS", "--out", "."])
    same_as_golden(read(directory, "TALLYBOX.txt"), "results_fixture.txt")
    same_as_golden(read(directory, "TALLYBOX.ans"), "results_fixture.ans")
    run_results(directory, ["--utf8", "--formats=text", "--name", "utf8", "--board",
                            "Vantor's BBS"])
    same_as_golden(read(directory, "utf8.txt"), "results_fixture.utf8.txt")

    for name in ("TALLYBOX.txt", "utf8.txt"):
        text = read(directory, name).decode("cp437" if "TALLY" in name else "utf-8")
        for line in text.splitlines():
            check(len(line) <= 79, "%s: a line of %d columns: %r" % (name, len(line), line))

    ansi = read(directory, "TALLYBOX.ans")
    screen = ansi_screen(ansi)
    check(check_boxes(screen) == 6, "one box per question that is not deleted")
    drawn = ansi[:ansi.index(b"\x1a")].count(b"\r\n")
    title, author = check_sauce(ansi, drawn)
    check((title, author) == ("Voting Results", "Vantor's BBS"), "SAUCE %r %r" % (title, author))
    shown = "\n".join(screen.display)
    check("A deleted question" not in shown, "a deleted question is left out")
    check("\u25a0" * 18 in shown, "the bar of all the votes is 18 blocks")

    document = validate_json(read(directory, "TALLYBOX.json"))
    check([q["position"] for q in document["questions"]] == [0, 2, 3, 4, 5, 6], "positions")
    first = document["questions"][0]
    check(first["created"] == "1994-12-05T14:03:07Z" and first["creator"] == "Ada Lovelace" and
          first["flags"] == {"allow_add": True, "mandatory": False}, "first question %r" % first)
    check([a["percent"] for a in first["answers"]] == [33, 33, 33], "percentages")
    check(document["generated"] == "2023-11-14T22:13:20Z", "generated")
    check(document["board"] == "Vantor's BBS", "board")
    page = parse_page(read(directory, "TALLYBOX.html"))
    check("Vantor's BBS" in "".join(page.text), "the board's name on the page")
    shutil.rmtree(directory)


def case_html():
    directory = board_dir(fixture_board())
    run_results(directory, ["--board", "Vantor's BBS", "--formats", "html"])
    parse_page(read(directory, "TALLYBOX.html"))
    shot = os.environ.get("TALLY_SCREENSHOT") or os.path.join(directory, "page.png")
    console = open_in_chromium(os.path.join(directory, "TALLYBOX.html"), shot)
    if console is None:
        print("chromium cannot start here; the page was parsed only")
        return SKIP
    check(not console, "console messages: %s" % console)
    with open(shot, "rb") as f:
        check(f.read(8) == b"\x89PNG\r\n\x1a\n", "a PNG screenshot")
    # The console is really listened to: a page that breaks the policy is heard.
    bad = os.path.join(directory, "bad.html")
    with open(bad, "wb") as f:
        f.write(read(directory, "TALLYBOX.html").replace(b"</main>",
                b"<img src=\"http://127.0.0.1:9/x.png\"></main>"))
    heard = open_in_chromium(bad, os.path.join(directory, "bad.png"))
    check(heard, "a blocked load shows on the console")
    shutil.rmtree(directory)


def case_hostile():
    directory = board_dir(hostile_board())
    run_results(directory, ["--board", "<b>`Evil`</b>\x1b[2J & \"Co\""])
    for name in ("TALLYBOX.txt", "TALLYBOX.ans"):
        data = read(directory, name)
        body = data[:data.index(b"\x1a")] if name.endswith(".ans") else data
        controls = set(re.sub(rb"\x1b\[[0-9;]*[mJH]", b"", body)) & set(range(32)) | (
            set(body) & {0x7f})
        check(controls <= {0x0d, 0x0a}, "%s: control codes %s" % (name, sorted(controls)))
        for sequence in re.findall(rb"\x1b\[[0-9;]*[A-Za-z]", body):
            check(re.fullmatch(rb"\x1b\[(0(;1)?;3[0-7]m|0m|2J|1;1H)", sequence),
                  "%s: sequence %r" % (name, sequence))
    screen = ansi_screen(read(directory, "TALLYBOX.ans"))
    check(check_boxes(screen) == len(HOSTILE), "every box stays whole")
    ans = read(directory, "TALLYBOX.ans")
    check_sauce(ans, ans.split(b"\x1a")[0].count(b"\r\n"))

    document = validate_json(read(directory, "TALLYBOX.json"))
    check(document["questions"][0]["question"] == HOSTILE[0].decode("cp437"),
          "the JSON text is the record's text")
    check("\u2190[2J" in document["questions"][2]["question"], "ESC as its glyph")
    check(b"</script>" not in read(directory, "TALLYBOX.json"), "no </script> in the JSON bytes")

    page_bytes = read(directory, "TALLYBOX.html")
    page = parse_page(page_bytes)
    text = "".join(page.text)
    for hostile in HOSTILE[:2]:
        check(hostile[:30].decode("cp437") in text, "the text shows as text: %r" % hostile)
    check(b"<b>" not in page_bytes and b"`" not in page_bytes, "no markup or backquote taken")
    console = open_in_chromium(os.path.join(directory, "TALLYBOX.html"),
                               os.path.join(directory, "page.png"))
    if console is not None:
        check(not console, "console messages: %s" % console)
    shutil.rmtree(directory)


def case_secret():
    marks = [1, 0, 1, 1, 0, 1]
    voters = b"".join(voter(name, marks) for name in VOTERS)
    directory = board_dir(fixture_board(), voters)
    run_results(directory, ["--out", "."])
    run_results(directory, ["--no-creators", "--name", "anon", "--utf8"])
    creators = [b"Ada Lovelace", b"SYSOP", b"A creator whose name fills 35"]
    for name in sorted(os.listdir(directory)):
        if name.startswith("TALLYBOX.") and name[-4:] in (".QST", ".USR"):
            continue
        data = read(directory, name)
        for caller in VOTERS:
            for form in (caller, caller.upper(), caller.lower(),
                         json.dumps(caller.decode())[1:-1].encode()):
                check(form not in data, "%s holds the caller name %r" % (name, caller))
        if name.startswith("anon"):
            for creator in creators:
                check(creator not in data, "%s holds the creator %r" % (name, creator))
    check(read(directory, "TALLYBOX.USR") == voters, "the voter file is untouched")
    check(read(directory, "TALLYBOX.QST") == fixture_board(), "the booth file is untouched")
    check(not [n for n in os.listdir(directory) if n.startswith(".")], "no temporary file left")
    shutil.rmtree(directory)


PYTE_COLOURS = {"black": "#000", "red": "#a00", "green": "#0a0", "brown": "#a50",
                "blue": "#00a", "magenta": "#a0a", "cyan": "#0aa", "white": "#aaa",
                "default": "#aaa"}
BRIGHT = {"#000": "#555", "#a00": "#f55", "#0a0": "#5f5", "#a50": "#ff5", "#00a": "#55f",
          "#a0a": "#f5f", "#0aa": "#5ff", "#aaa": "#fff"}


def screen_page(screen, rows):
    """The first `rows` lines of a pyte screen as an HTML page in PC colours."""
    out = ["<!DOCTYPE html><meta charset='utf-8'><style>"
           "body{margin:0;background:#000;overflow:hidden}"
           "pre{margin:8px;font:16px/1.15 'DejaVu Sans Mono',monospace}"
           "span{display:inline-block;height:1.15em}</style><pre>"]
    for y in range(rows):
        for x in range(screen.columns):
            cell = screen.buffer[y][x]
            colour = PYTE_COLOURS.get(cell.fg, "#aaa")
            if cell.bold:
                colour = BRIGHT[colour]
            back = PYTE_COLOURS.get(cell.bg, "#000") if cell.bg != "default" else "#000"
            if cell.reverse:
                colour, back = back, colour
            char = {"<": "&lt;", ">": "&gt;", "&": "&amp;"}.get(cell.data, cell.data)
            out.append("<span style='color:%s;background:%s'>%s</span>" % (colour, back, char))
        out.append("\n")
    return "".join(out) + "</pre>"


def case_pictures():
    """Writes the README's pictures into docs/ (run by hand, not by CTest)."""
    directory = board_dir(fixture_board())
    run_results(directory, ["--board", "Vantor's BBS"])
    docs = os.path.join(ROOT, "docs")
    if open_in_chromium(os.path.join(directory, "TALLYBOX.html"),
                        os.path.join(docs, "results-html.png"), 412, 1100) is None:
        return SKIP
    screen = ansi_screen(read(directory, "TALLYBOX.ans"))
    with open(os.path.join(directory, "ansi.html"), "w") as f:
        f.write(screen_page(screen, 25))
    open_in_chromium(os.path.join(directory, "ansi.html"), os.path.join(docs, "results-ansi.png"),
                     780, 480)
    shutil.rmtree(directory)


CASES = {"formats": case_formats, "pictures": case_pictures, "html": case_html,
         "hostile": case_hostile, "secret": case_secret}


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in CASES:
        print(__doc__)
        return 2
    try:
        import pyte  # noqa: F401
        import jsonschema  # noqa: F401
    except ImportError as missing:
        print("skipped: %s" % missing)
        return SKIP
    try:
        return CASES[sys.argv[1]]() or 0
    except Failed as failure:
        print("FAILED: %s" % failure)
        return 1


if __name__ == "__main__":
    sys.exit(main())
