"""BBSes that run a door on one pseudo-terminal give it the caller's terminal
as standard error too. The kit's output for the sysop (the page's bells, the
door's notes) must then not reach the caller at all. A terminal of the
sysop's on standard error gets both; a file gets the notes but no bell."""
import os
import pty
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "reliability"))
sys.path.insert(0, os.path.dirname(__file__))
from tally.programs import require  # noqa: E402
from terminal_reads import read_some, read_until_closed  # noqa: E402

DAYS = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"]


def call(door, stderr_path=None, stderr_fd=None):
    """One call that pages the sysop; returns (caller's bytes, exit code)."""
    data = tempfile.mkdtemp(prefix="stderr-on-line-")
    with open(os.path.join(data, "DOOR32.SYS"), "w") as f:
        f.write("0\r\n-1\r\n38400\r\nTest BBS\r\n1\r\nAnn Caller\r\nAnn\r\n10\r\n30\r\n1\r\n1\r\n")
    with open(os.path.join(data, "Tallybox.CFG"), "w") as f:
        for day in DAYS:
            f.write("%sPagingHours 0:00 0:00\r\n" % day)
        f.write("PageDuration 2\r\n")
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(data)
        if stderr_path:
            err = os.open(stderr_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
            os.dup2(err, 2)
        elif stderr_fd is not None:
            os.dup2(stderr_fd, 2)
        env = {k: v for k, v in os.environ.items() if k not in ("TALLY", "tally", "TASK")}
        env["TERM"] = "ansi"
        # No -D and no TALLY: the door's note about the data directory, too.
        os.execve(door, [door, "-S" + data], env)
    out = b""
    script = [(b"to continue.", b"\r"), (b"Please Select", b"P"), (b"> ", b"help\r"),
              (b"available right now.", None), (b"to continue.", b"\r"),
              (b"Please Select", b"Q")]
    at = 0
    for expected, keys in script:
        end = time.time() + 20
        while expected not in out[at:] and time.time() < end:
            chunk = read_some(fd, 0.1)
            if chunk is None:
                break
            out += chunk
        found = out.find(expected, at)
        if found < 0:
            break
        at = found + len(expected)
        if keys:
            os.write(fd, keys)
    out += read_until_closed(fd, 10)
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    return out, os.waitstatus_to_exitcode(status)


def main():
    door = require("tallybox")
    problems = []
    shared, code = call(door)
    if b"available right now." not in shared:
        problems.append("the page did not run: %r" % shared[-400:])
    if b"\a" in shared:
        problems.append("a bell reached the caller")
    if b"tallybox:" in shared or b"data directory" in shared:
        problems.append("a note for the sysop reached the caller")
    if code != 0:
        problems.append("the call ended with %d" % code)

    err_file = os.path.join(tempfile.mkdtemp(prefix="stderr-apart-"), "err")
    apart, _ = call(door, stderr_path=err_file)
    logged = open(err_file, "rb").read()
    if b"\a" in logged or b"no data directory given" not in logged:
        problems.append("a file on standard error lacks the note or got a bell: %r" % logged)
    if b"\a" in apart:
        problems.append("a bell reached the caller with standard error in a file")

    master, sysop_terminal = pty.openpty()
    apart, _ = call(door, stderr_fd=sysop_terminal)
    os.close(sysop_terminal)
    sysop = read_until_closed(master, 2)
    os.close(master)
    if b"\a" not in sysop or b"no data directory given" not in sysop:
        problems.append("the sysop's terminal lacks the bells or the note: %r" % sysop)
    if b"\a" in apart:
        problems.append("a bell reached the caller with the sysop's terminal apart")
    for p in problems:
        print("FAIL " + p)
    if not problems:
        print("ok   no byte of the sysop's output on the caller's terminal")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
