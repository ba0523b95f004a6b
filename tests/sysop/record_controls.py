"""A question that holds terminal controls (an ESC sequence that clears the
screen, one that sets the window title, a bell, a form feed, ^Z, a line end),
as a network poll or a hand-edited booth file can bring it, shown by the real
door on a pseudo-terminal and read through a terminal emulator: the caller's
screen shows the text, neutralised, and nothing in it acts on the terminal.
Once for a CP437 caller ("?") and once for a UTF-8 caller (the PC's glyphs)."""
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "reliability"))
from tally import records  # noqa: E402
from tally.door import CHOOSER_PROMPT, MENU_PROMPT, Door, door_env  # noqa: E402
from tally.programs import require  # noqa: E402

tallybox = require("tallybox")
QUESTION = "Q\x1b[2J\x1b]0;owned\x07\x0c\x1a\r\nZ"
ANSWER = "A\x1b[6n\x07\r\nB"
SHOWN = {
    "cp437": ("Q?[2J?]0;owned?????Z", "A?[6n???B"),
    "utf-8": ("Q\u2190[2J\u2190]0;owned\u2022\u2640\u2192\u266a\u25d9Z",
              "A\u2190[6n\u2022\u266a\u25d9B"),
}
failures = []


def check(ok, text):
    print(("ok   " if ok else "FAIL ") + text)
    if not ok:
        failures.append(text)


def one_caller(encoding):
    root = tempfile.mkdtemp(prefix="record-controls-")
    try:
        data = os.path.join(root, "data")
        os.makedirs(data)
        records.write_booths(os.path.join(data, "TALLYBOX.QST"),
                             [records.Booth(QUESTION, [ANSWER, "Plain"])])
        with open(os.path.join(data, "Tallybox.CFG"), "w") as f:
            f.write("SendUTF8\r\n" if encoding == "utf-8" else "")
        d = Door(tallybox, root, 1, "Ann Caller", data, env=door_env(data))
        d.encoding = encoding  # the caller's terminal, before anything is read
        try:
            d.enter()
            d.send("V")
            d.expect(CHOOSER_PROMPT, 30)
            d.drain(0.3)
            question, answer = SHOWN[encoding]
            rows = d.rows()
            check(any(("1. " + question) in r for r in rows),
                  f"{encoding}: the list shows the question neutralised")
            check(any("Vote On A Question" in r for r in rows),
                  f"{encoding}: the list's title is still on the screen (nothing cleared it)")
            d.send("1")
            d.drain(0.5)
            check(d.voting_question() == question,
                  f"{encoding}: the voting box shows {d.voting_question()!r}")
            check(answer in d.voting_answers(), f"{encoding}: the answer {d.voting_answers()!r}")
            # Every row of the box ends in its border at one column.
            borders = {m.start() for r in d.rows()[1:8] for m in [re.search(r"[║╗╝╣╢]\S*\s*$", r)]
                       if m}
            check(len(borders) == 1, f"{encoding}: the box's right border is straight {borders}")
            check(d.screen.title == "", f"{encoding}: no window title set ({d.screen.title!r})")
            check(b"\x07" not in d.raw and b"\x1a" not in d.raw and b"\x1b]" not in d.raw
                  and b"\x1b[6n" not in d.raw, f"{encoding}: no bell, ^Z, title or query sent")
            d.send("Q\r")  # out of the voting screen, back to the menu
            d.expect(MENU_PROMPT, 30)
            check(d.quit() == 0, f"{encoding}: the call ends normally")
        finally:
            d.close()
    finally:
        shutil.rmtree(root, ignore_errors=True)


def main():
    for encoding in ("cp437", "utf-8"):
        one_caller(encoding)
    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


sys.exit(main())
