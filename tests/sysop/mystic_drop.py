"""The DOOR32.SYS Mystic writes on Unix, as it stands: line 1 `2` (telnet)
with no socket of its own on line 2, and bare LF line ends, while the caller
is on the door's standard I/O, a pseudo-terminal. The door must find the
caller there, give the sysop's real name the manager's menu, take a vote,
name its log for the node and end with errorlevel 0 after Q."""
import os
import pty
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "reliability"))
sys.path.insert(0, os.path.dirname(__file__))
from tally.programs import require  # noqa: E402
from tally.records import Booth, read_booths, write_booths  # noqa: E402
from terminal_reads import read_some, read_until_closed  # noqa: E402

MYSTIC_DOOR32 = ("2\n0\n38400\nMystic BBS v1.10\n1\nMina Keeper\nMina\n255\n58\n1\n3\n")


def main():
    door = require("tallybox")
    data = tempfile.mkdtemp(prefix="mystic-data-")
    node_temp = tempfile.mkdtemp(prefix="mystic-temp3-")
    with open(os.path.join(node_temp, "door32.sys"), "w", newline="") as f:
        f.write(MYSTIC_DOOR32)
    with open(os.path.join(data, "Tallybox.CFG"), "w") as f:
        f.write("SysopName Mina Keeper\r\n")
    write_booths(os.path.join(data, "TALLYBOX.QST"), [Booth("Best pet?", ["Cat", "Dog"])])
    pid, fd = pty.fork()
    if pid == 0:
        env = {k: v for k, v in os.environ.items() if k not in ("TALLY", "tally")}
        env.update(TERM="ansi", TASK="3")
        # The recipe's line, as Mystic's shell runs it with %3 and %P filled in.
        os.execve(door, [door, "-D" + data, "-S" + node_temp], env)
    out = b""
    script = [(b"to continue.", b"\r"), (b"Deleted a Question", None), (b"Please Select", b"V"),
              (b"Choose a question", b"1"), (b"Enter answer number", b"2\r"), (b"100%", b"\r"),
              (b"to continue.", b"\r"), (b"Please Select", b"Q")]
    at = 0
    problems = []
    for expected, keys in script:
        end = time.time() + 20
        while expected not in out[at:] and time.time() < end:
            chunk = read_some(fd, 0.1)
            if chunk is None:
                break
            out += chunk
        found = out.find(expected, at)
        if found < 0:
            problems.append("no %r on the caller's screen; last: %r" % (expected, out[-300:]))
            break
        at = found + len(expected)
        if keys:
            os.write(fd, keys)
    out += read_until_closed(fd, 10)
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        problems.append("the door ended with %d, not 0" % code)
    booths, _ = read_booths(os.path.join(data, "TALLYBOX.QST"))
    if booths[0].votes[:2] != [0, 1]:
        problems.append("the booth file has votes %r, not [0, 1]" % booths[0].votes[:2])
    if not os.path.exists(os.path.join(data, "TALLY003.LOG")):
        problems.append("no TALLY003.LOG for node 3: %r" % sorted(os.listdir(data)))
    for p in problems:
        print("FAIL " + p)
    if not problems:
        print("ok   Mystic's DOOR32.SYS: the caller on standard I/O, a vote, Q")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
