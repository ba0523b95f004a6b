#!/usr/bin/python3
"""Bad input: malformed drop files and configuration files, over-long
arguments and environment values, over-long and binary caller input, telnet
negotiation in the middle of input.

Each must give a clear message or a sound default: the program ends on its
own or keeps serving the caller (never a crash, a sanitizer report or a
hang), and no file changes that the input had no business changing."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tally import dropfiles, maint, programs, records  # noqa: E402
from tally.badcase import Cases, good_booths  # noqa: E402
from tally.door import Door, door_env, MENU_PROMPT  # noqa: E402
from tally.editor import Editor  # noqa: E402
from tally.scenario import Scenario  # noqa: E402
from tally.terminal import Terminal  # noqa: E402

s = Scenario("bad input: malformed drop and configuration files, long arguments and input, telnet")
tallybox, tallymaint, tallyupgrade, talldoor, tallyedit = programs.require(
    "tallybox", "tallymaint", "tallyupgrade", "talldoor", "tallyedit")
rnd = s.random
cases = Cases(s, tallybox)
fresh, snapshot, get_out, pick = cases.fresh, cases.snapshot, cases.get_out, cases.pick
judge, door_case = cases.judge, cases.door_case
unchanged, voters_kept = cases.unchanged, cases.voters_kept


# --- malformed drop files -------------------------------------------------------------------
def door32(*lines, end="\n"):
    return (end.join(lines) + end).encode("cp437", "replace")


std = ["0", "-1", "38400", "BBS", "1", "Known caller 1", "Known caller 1", "10", "60", "1", "1"]
bad_drops = {
    "empty DOOR32.SYS": b"",
    "DOOR32.SYS of 3 lines": door32(*std[:3]),
    "DOOR32.SYS numbers not numbers": door32("zero", "x", "fast", "BBS", "one", "Known caller 1",
                                             "K", "high", "lots", "ANSI", "first"),
    "DOOR32.SYS huge numbers": door32("2", "99999999999999999999", "99999999999999999999", "B",
                                      "99999999999", "Known caller 1", "K", "-99999999999",
                                      "99999999999999999999", "99999", "99999999999"),
    "DOOR32.SYS 0 minutes": door32(*std[:8], "0", *std[9:]),
    "DOOR32.SYS -5 minutes": door32(*std[:8], "-5", *std[9:]),
    "DOOR32.SYS name of 100000 characters": door32(*std[:5], "N" * 100000, *std[6:]),
    "DOOR32.SYS name with colours and escapes": door32(*std[:5], "`bright red`Evil\x1b[2J\x07\x00x",
                                                       *std[6:]),
    "DOOR32.SYS empty name": door32(*std[:5], "", "", *std[7:]),
    "DOOR32.SYS socket handle 999": door32("2", "999", *std[2:]),
    "DOOR32.SYS socket handle 1": door32("2", "1", *std[2:]),
    "DOOR32.SYS CR only": door32(*std, end="\r"),
    "DOOR32.SYS binary": bytes(rnd.randrange(256) for _ in range(4096)),
    "DOOR32.SYS of 10000 lines": door32(*std, *(["x" * 50] * 10000)),
}
door_sys_lines = open(dropfiles.door_sys(s.work, "Known caller 1", 1), "rb").read().split(b"\r\n")
bad_drops_sys = {
    "DOOR.SYS of 20 lines": b"\r\n".join(door_sys_lines[:20]) + b"\r\n",
    "DOOR.SYS without colon": b"\r\n".join([b"COM1"] + door_sys_lines[1:]),
    "DOOR.SYS numbers not numbers": b"\r\n".join(
        [l if i not in (3, 14, 17, 18) else b"many" for i, l in enumerate(door_sys_lines)]),
    "DOOR.SYS line 23 of 200000 characters": b"\r\n".join(
        [l if i != 22 else b"1," * 100000 for i, l in enumerate(door_sys_lines)]),
    "DOOR.SYS binary": bytes(rnd.randrange(256) for _ in range(8192)),
}
for case, text in pick(dict(bad_drops, **bad_drops_sys)):
    data = fresh()
    before = snapshot(data)
    door_case(case, data, keys=["\r", "V", "Q", "\r"], drop_text=text,
              drop_name="DOOR.SYS" if case.startswith("DOOR.SYS") else "DOOR32.SYS")
    after = snapshot(data)
    unchanged(case, before, after)
    voters_kept(case, before, after)

# --- malformed configuration files --------------------------------------------------------
bad_configs = {
    "one line of 100000 characters": b"SysopName " + b"S" * 100000 + b"\r\n",
    "binary configuration": bytes(rnd.randrange(256) for _ in range(4096)),
    "NUL bytes in lines": b"\0\0\0AllowAdd\0No\r\nViewUnanswered \0Yes\r\n",
    "numbers out of range":
        b"Node 99999999999\r\nMaximumDoorTime 99999999999\r\nPageDuration -5\r\n"
        b"InactivityTimeout 99999999999999\r\nReceiveBuffer 99999999999\r\n",
    "directories too long": b"BBSDir " + b"d" * 500 + b"\r\nSwappingDir " + b"e" * 500 + b"\r\n",
    "custom drop file without lines":
        b"CustomFileName nonexistent.dat\r\nCustomFileLine UserName\r\n" * 50,
    "custom drop file of the wrong kind":
        b"CustomFileName TALLYBOX.QST\r\n" + b"CustomFileLine UserName\r\n"
        b"CustomFileLine SecondsLeft\r\nCustomFileLine Security\r\n" * 20,
    "colour words of every kind":
        b"ChatUserColour bright bright flashing purple on on grey blue red\r\n" * 20,
    "paging hours garbage": b"".join(d + b"PagingHours 99:99:99 -1,,:::\r\n" for d in
                                     (b"Sunday", b"Monday", b"Tuesday", b"Wednesday", b"Thursday",
                                      b"Friday", b"Saturday")),
    "keyword only lines": b"\r\n".join(b"x" * n for n in range(1, 300)) + b"\r\n",
}
for case, text in pick(bad_configs):
    data = fresh(config=text)
    before = snapshot(data)
    door_case(f"configuration, {case}", data, keys=["\r", "V", "Q", "\r"])
    after = snapshot(data)
    unchanged(f"configuration, {case}", before, after)
    voters_kept(f"configuration, {case}", before, after)
# An inactivity limit of one second ends a silent call with errorlevel 4.
data = fresh(config=b"InactivityTimeout 1\r\n")
d = Door(tallybox, s.work, 1, "Known caller 1", data, env=door_env(data))
try:
    d.expect("Press [ENTER]", 20)
    status = d.wait(20)
finally:
    d.close()
judge("configuration, inactivity 1 s", status, d.console_text(), status is None)
if status != 4:
    s.fail(f"configuration, inactivity 1 s: errorlevel {status}, expected 4")

# --- over-long arguments and environment values --------------------------------------------
long_args = {
    "-D of 5000 characters": ["-D" + "x" * 5000],
    "-S of 5000 characters": ["-S" + "y" * 5000],
    "-P of 300 characters": ["-P" + "Z" * 300],
    "-P with a path": ["-P../../../etc/passwd"],
    "-C of 30 digits": ["-C" + "9" * 30],
    "-C with a sign only": ["-C-"],
    "1000 arguments": ["-NOPAGE"] * 1000,
    "arguments with control bytes": ["-\x01\x1b[2J", "/\x7f\xff", "-D\x1b"],
}
for case, args in pick(long_args):
    data = fresh()
    before = snapshot(data)
    door_case(f"tallybox {case}", data, args=args, keys=["\r", "V", "Q", "\r"])
    after = snapshot(data)
    unchanged(f"tallybox {case}", before, after)
    voters_kept(f"tallybox {case}", before, after)
for case, env_extra in {"TALLY of 5000 characters": {"TALLY": "t" * 5000},
                        "TASK of 50 digits": {"TASK": "9" * 50},
                        "TASK not a number": {"TASK": "node one"}}.items():
    data = fresh()
    before = snapshot(data)
    door_case(case, data, env_extra=env_extra, keys=["\r", "V", "Q", "\r"])
    unchanged(case, before, snapshot(data))
# Local mode: a name line of 10000 characters at the local prompt.
data = fresh()
t = Terminal([tallybox, "-LOCAL"], cwd=data, env=door_env(data))
try:
    t.expect("Please Enter Your Name", 20)
    t.send("L" * 10000 + "\r")
    t.drain(0.5)
    get_out(t)
    hung = t.alive()
finally:
    t.close()
judge("tallybox -LOCAL, name of 10000 characters", None if hung else t.proc.returncode, t.clean,
      hung)
voters, _ = records.read_voters(os.path.join(data, "TALLYBOX.USR"))
if any(len(v.name) > 35 for v in voters):
    s.fail("local name: a voter name longer than 35 characters")

# The utilities.
utility_cases = [
    ("tallymaint PACK, name of 5000 characters", tallymaint, ["PACK", "x" * 5000], {}),
    ("tallymaint RESET, name with a path", tallymaint, ["RESET", "../../../etc/passwd"], {}),
    ("tallymaint 1000 arguments", tallymaint, ["PACK"] * 1000, {}),
    ("tallymaint, TALLY of 5000 characters", tallymaint, ["PACK"], {"TALLY": "d" * 5000}),
    ("tallymaint, binary parameter", tallymaint, ["\x01\xff\x1b[2J"], {}),
    ("tallyupgrade, name of 5000 characters", tallyupgrade, ["u" * 5000], {}),
    ("talldoor, path of 5000 characters", talldoor, ["p" * 5000, "Name"], {}),
    ("talldoor, string of 100000 characters", talldoor, ["DOOR.SYS", "S" * 100000], {}),
]
for case, program, args, env_extra in utility_cases:
    data = fresh()
    dropfiles.door_sys(data, "Known caller 1", 1)
    before = snapshot(data)
    env = maint.maint_env(data)
    env.update(env_extra)
    try:
        p = subprocess.run([program, *args], cwd=data, env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=30)
        judge(case, p.returncode, p.stdout.decode("cp437", "replace"), False)
    except subprocess.TimeoutExpired:
        judge(case, None, "", True)
    after = snapshot(data)
    if "PACK" in args or "RESET" in args:
        continue  # may run on the real files
    unchanged(case, before, after, names=("TALLYBOX.QST", "TALLYBOX.USR"))
# A DOOR.SYS with a line 35 of 200000 characters and one of 1 MB elsewhere.
data = fresh()
lines = list(door_sys_lines)
lines[34] = b"L" * 200000
lines[49] = b"C" * 1000000
open(os.path.join(data, "DOOR.SYS"), "wb").write(b"\r\n".join(lines))
code, out = maint.run(talldoor, data, "DOOR.SYS", "Appended")
judge("talldoor, lines of 200000 and 1000000 characters", code, out, False)
new = open(os.path.join(data, "DOOR.SYS"), "rb").read().split(b"\r\n")
if code == 0 and (len(new) < 52 or new[34] != b"L" * 200000 + b" Appended"
                  or new[49] != b"C" * 1000000):
    s.fail("talldoor, long lines: the long lines did not come through whole")
# tallyedit with an argument of 5000 characters.
data = fresh()
ed = Editor(tallyedit, data, "e" * 5000)
try:
    ed.drain(1.0)
    ed.send(" ")
    code = ed.wait(10)
    if code is None:
        code = ed.leave(5)
finally:
    ed.close()
judge("tallyedit, argument of 5000 characters", code, ed.clean, code is None)

# The editor's database chooser: a selection line of 1000 characters, and
# one of binary bytes (also bytes that are not UTF-8), at its "Select > "
# prompt.
data = fresh()
ed = Editor(tallyedit, data, None)
try:
    ed.expect("Select >", 20)
    ed.send("7" * 1000 + "\r")
    ed.drain(1.0)
    # The line is read with the terminal's own line editing, so its special
    # keys (interrupt, quit, end of file, suspend, erase, stop ...) act as
    # such and are left out here.
    special = {3, 4, 10, 13, 15, 17, 18, 19, 21, 22, 23, 26, 27, 28, 127}
    ed.send(bytes(b for b in range(1, 256) if b not in special) + b"\r")
    ed.drain(1.0)
    ed.send("Q\r")
    code = ed.wait(10)
finally:
    ed.close()
judge("tallyedit chooser, selection lines of 1000 and binary characters", code, ed.clean,
      code is None)
if code != 0:
    s.fail(f"tallyedit chooser: exit {code} after Q, expected 0")
if snapshot(data).get("TALLYBOX.QST") != b"".join(b.encode() for b in good_booths):
    s.fail("tallyedit chooser: the booth file changed")

# Bytes that are not UTF-8 in an edit field of the record edit screen: the
# edit is saved, and F10 ends the editor with 0.
data = fresh()
ed = Editor(tallyedit, data, "TALLYBOX.QST")
try:
    ed.expect("F1-HELP", 20)
    ed.drain(0.5)
    for key in ("\r", "\r", b"X\xe9\x80Y", "\r", "\x1b[21~"):
        ed.send(key)
        ed.drain(0.5)
    code = ed.leave(10)
finally:
    ed.close()
judge("tallyedit edit field with bytes that are not UTF-8", code, ed.clean, code is None)
saved = records.read_booths(os.path.join(data, "TALLYBOX.QST"))[0][0].question
if code != 0 or not saved.startswith("X"):
    s.fail(f"tallyedit edit field: exit {code}, question saved as {saved!r}")

# --- over-long and binary caller input --------------------------------------------------------
data = fresh()
d = Door(tallybox, s.work, 1, "Known caller 1", data, env=door_env(data, {"TALLY_OPEN_WAIT": "2"}))
typed_question = bytes(b for b in range(1, 256) if b not in b"\r\n\x08\x7f\x1b")
try:
    d.enter()
    s.count("bad_inputs")
    d.send(bytes(rnd.choice(b"0123456789xyz!@#\x00\x01\x7f\x1b[") for _ in range(3000)))
    d.drain(0.5)
    d.send("\r")
    d.drain(0.3)
    # Whatever that did, the menu comes back.
    d.send("\x1b\x1b\r")
    d.drain(0.3)
    d.send("A")
    d.expect("Enter Your Question")
    s.count("bad_inputs", 3)
    d.send(b"\x08" * 200 + b"\x7f" * 200 + b"\x1b[A\x1b[B" + typed_question + b"\r")
    d.expect("Enter Possible Answers")
    # CR NUL and CR LF are one ENTER each; a NUL alone is nothing.
    d.send(b"a" * 500 + b"\r\x00" + b"\x00b\r\n" + b"\r")
    d.expect("Should voters")
    d.send("Y")
    d.expect("save this new question")
    d.send("Y")
    d.expect(MENU_PROMPT)
    s.count("bad_inputs")
    d.send("V")
    d.expect("Choose a question or")
    d.send("2")  # the new question: the caller voted on two of the three before
    d.expect("Enter answer number")
    d.expect(":")
    d.send("99999\r")
    d.expect("That is not a valid response.")
    d.send("\r")
    d.expect("Enter answer number")
    d.expect(":")
    d.send("Q\r")
    d.expect(MENU_PROMPT)
    status = d.quit()
finally:
    d.close()
judge("caller input, long and binary", d.proc.returncode, d.console_text(), False)
booths, trailing = records.read_booths(os.path.join(data, "TALLYBOX.QST"))
new = [b for b in booths if b.question not in {g.question for g in good_booths}]
want_question = bytes(c for c in typed_question if c >= 32)[:60].decode("cp437")
if len(new) != 1:
    s.fail(f"caller input: {len(new)} new questions, expected 1")
else:
    q = new[0]
    if q.question != want_question:
        s.fail(f"caller input: stored question {q.question!r}, typed {want_question!r}")
    if q.answers != ["a" * 30, "b"]:
        s.fail(f"caller input: stored answers {q.answers!r}")
for b, g in zip(booths, good_booths):
    if b.encode() != g.encode():
        s.fail(f"caller input: {g.question!r} changed")

# --- telnet negotiation in the middle of input (raw telnet on a socket) ------------------------
IAC, SB, SE, WILL, WONT, DO, DONT = 255, 250, 240, 251, 252, 253, 254
data = fresh(booth_bytes=records.Booth("Telnet question", ["One", "Two"], allow_add=1).encode())
d = Door(tallybox, s.work, 2, "Telnet caller", data, line="socket",
         env=door_env(data, {"TALLY_OPEN_WAIT": "2"}))
try:
    d.send(bytes([IAC, WILL, 24, IAC, WILL, 31, IAC, DO, 1, IAC, DO, 3]))
    d.expect("Press [ENTER]")
    d.send(bytes([IAC, SB, 24, 0]) + b"ANSI" * 2000 + bytes([IAC, SE]) + b"\r\0")
    d.expect(MENU_PROMPT)
    d.send(b"V" + bytes([IAC, SB, 31, 0, 80, 0, 25, IAC, SE]))
    d.expect("Choose a question or")
    d.send(bytes([IAC, DONT, 1]) + b"1")
    d.expect("Enter answer number")
    d.expect(":")
    d.send(b"A" + bytes([IAC, WONT, 3]) + b"\r")
    d.expect("Please enter your new answer:")
    d.send(b"Tel" + bytes([IAC, DO]))
    d.drain(0.2)
    d.send(bytes([24]) + b"net" + bytes([IAC, IAC]) + b"!" + bytes([IAC]))
    d.drain(0.2)
    d.send(bytes([241]) + b"\r\n")
    d.expect("Press Enter")
    d.send("\r")
    d.expect("You have voted on all the questions.")
    d.send("\r")
    d.expect(MENU_PROMPT)
    status = d.quit()
finally:
    d.close()
s.count("bad_inputs", 6)
judge("telnet negotiation in input", d.proc.returncode, d.console_text(), False)
booth = records.read_booths(os.path.join(data, "TALLYBOX.QST"))[0][0]
if booth.answers != ["One", "Two", "Telnet\xa0!"] or booth.votes != [0, 0, 1]:
    s.fail(f"telnet: stored answers {booth.answers!r} votes {booth.votes}")
if b"Telnet\xff\xff!" not in bytes(d.raw):
    s.fail("telnet: the answer's 0xFF did not go out doubled")
s.finish()
