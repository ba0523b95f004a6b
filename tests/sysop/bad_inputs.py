"""Every bad input a sysop can give the programs, each as a real process: a
mistyped directory, a configuration file that is no file or holds lines
nobody reads, a drop file that holds noise. Every row checks the exit code,
that standard error names the input and why, and what the run left behind.

As root (where permissions stop nothing) the programs run as "nobody"."""
import os
import random
import sys

sys.path.insert(0, os.path.dirname(__file__))
import failures  # noqa: E402
from failures import CALL_ENDS, DEMOTE, PERMISSIONS_COUNT, check, door32, run, scratch, write  # noqa: E402,E501
from tally.programs import program, require  # noqa: E402
from tally.records import Booth, write_booths  # noqa: E402
from tally.terminal import Terminal  # noqa: E402

PROGRAMS = ["tallybox", "tallymaint", "tallyresults", "tallynet"]


def listing(*dirs):
    """Every path under `dirs`, to show that a run made no file."""
    seen = set()
    for top in dirs:
        for root, subdirs, files in os.walk(top):
            seen.update(os.path.join(root, name) for name in subdirs + files)
    return seen


def made_nothing(case, dirs, before):
    after = listing(*dirs)
    if after != before:
        failures.failures.append("%s: files made: %s" % (case, sorted(after - before)))


def log_of(d, node=1):
    try:
        with open(os.path.join(d, "TALLY%03d.LOG" % node), "rb") as f:
            return f.read().decode("cp437")
    except FileNotFoundError:
        return ""


def door_cases():
    # A data directory the door cannot enter: refused, errorlevel 12, and no
    # board started anywhere (not in the start directory, not at the name).
    start = scratch()
    door32(start)
    gone = os.path.join(start, "no-such-data")
    not_dir = write(os.path.join(start, "plain-file"))
    refusals = [
        ("-D names a missing directory", ["-D" + gone, "-S" + start], {}, gone,
         "No such file or directory"),
        ("TALLY names a missing directory", ["-S" + start], {"TALLY": gone}, gone, "from TALLY"),
        ("tally names a missing directory", ["-S" + start], {"tally": gone}, gone, "from tally"),
        ("-D names a file", ["-D" + not_dir, "-S" + start], {}, not_dir, "Not a directory"),
    ]
    for case, args, env, name, reason in refusals:
        before = listing(start)
        check("tallybox: " + case, run("tallybox", args, start, env=env, stdin=b"\rQ"), 12,
              name, reason, "does not start")
        made_nothing("tallybox: " + case, [start], before)

    # A FIFO where Tallybox.CFG belongs: not waited on, named, defaults used.
    d = scratch()
    door32(d)
    os.mkfifo(os.path.join(d, "Tallybox.CFG"), 0o666)
    check("tallybox: Tallybox.CFG is a FIFO",
          run("tallybox", ["-D" + d, "-S" + d], d, stdin=b"\rQ"), CALL_ENDS, "Tallybox.CFG",
          "is not an ordinary file (a FIFO)")

    # Lines nobody reads as meant: each named with its line number, on
    # standard error and in the node's log; the call goes on.
    d = scratch()
    door32(d)
    write(os.path.join(d, "Tallybox.CFG"),
          b"; the board's settings\r\nPageDuration abc\r\nSysopName\r\nAllowAdd Y\r\n"
          b"PagDuration 15\r\nViewUnanswered Yes\r\nKeepBackups 3\r\nDoorDir %s\r\n"
          % os.path.join(d, "gone").encode())
    named = ['line 2: "PageDuration abc": "abc" is not a number; read as 0',
             'line 3: "SysopName": no name given; no caller has the sysop\'s rights by name',
             'line 4: "AllowAdd Y": neither Yes nor No',
             'line 5: "PagDuration 15": unknown keyword',
             'DoorDir "%s": No such file or directory' % os.path.join(d, "gone")]
    result = run("tallybox", ["-D" + d, "-S" + d], d, stdin=b"\rQ")
    check("tallybox: Tallybox.CFG lines not read as meant", result, CALL_ENDS, *named)
    log = log_of(d)
    missing = [line for line in named if line not in log]
    if missing or "line 6" in log or "line 7" in log or "line 8" in log:
        failures.failures.append("tallybox: the log names the configuration lines %r:\n%s"
                                 % (missing, log))

    # A relative -S is the BBS's, from where it started the door.
    start = scratch()
    data = scratch()
    os.mkdir(os.path.join(start, "node1"), 0o777)
    os.chmod(os.path.join(start, "node1"), 0o777)
    door32(os.path.join(start, "node1"))
    check("tallybox: a relative -S from the start directory",
          run("tallybox", ["-D" + data, "-Snode1"], start, stdin=b"\rQ"), CALL_ENDS)

    # Noise as EXITINFO.BBS: no caller is registered under what it spells.
    d = scratch()
    noise = random.Random(29)
    for n in range(5):
        write(os.path.join(d, "EXITINFO.BBS"), bytes(noise.randrange(256) for _ in range(1000)))
        check("tallybox: 1000 random bytes as EXITINFO.BBS (%d)" % n,
              run("tallybox", ["-D" + d, "-S" + d], d, stdin=b"\rQ"), 11, "EXITINFO.BBS")
    if os.path.exists(os.path.join(d, "TALLYBOX.USR")):
        failures.failures.append("tallybox: a caller was registered from noise")

    vote_in_read_only_directory()


def vote_in_read_only_directory():
    """A data directory the door's user cannot write, its files writable: the
    caller keeps the door's text, the sysop is told it is the directory."""
    if not PERMISSIONS_COUNT:
        print("skip tallybox: read-only data directory: root, and nobody cannot reach it")
        return
    d = scratch()
    door32(d)
    write_booths(os.path.join(d, "TALLYBOX.QST"), [Booth("Lunch?", ["Soup", "Salad"])])
    os.chmod(os.path.join(d, "TALLYBOX.QST"), 0o666)
    for name in ("TALLYBOX.USR", "TALLY001.LOG"):
        write(os.path.join(d, name))
    os.chmod(d, 0o555)
    demote = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] if DEMOTE else []
    env = {k: v for k, v in os.environ.items() if k not in ("TALLY", "tally", "TASK")}
    err = os.path.join(scratch(), "stderr")
    t = Terminal(demote + [program("tallybox"), "-D" + d, "-S" + d], d, env, stderr_path=err)
    try:
        t.expect("Press [ENTER]")
        t.send("\r")
        t.expect("Please Select")
        t.send("V")
        t.expect("Choose a question")
        t.send("1")
        t.expect("Enter answer number")
        t.send("1\r")
        t.expect("Unable to write question to file.")
        t.expect("Press [ENTER]")
        t.send("\r")
        t.expect("Please Select")
        t.send("Q")
        t.wait(10)
    finally:
        t.close()
    with open(err, "rb") as f:
        text = f.read().decode("cp437")
    want = 'the data directory "%s" does not let the door\'s user make files in it' % d
    if want not in text or want not in log_of(d):
        failures.failures.append("tallybox: read-only data directory not named: %s" % text)
    else:
        print("ok   tallybox: a vote in a data directory the door cannot write to")


def net_config(d, inbound):
    write(os.path.join(d, "TALLYNET.CFG"),
          ("Network testnet\nAddress 2:1/2@testnet\nBase NETVOTE\nInbound %s\n"
           "Link 2:1/1@testnet filebox %s\n" % (inbound, d)).encode())


def net_cases():
    # A missing Inbound reads as no files at all: every poll would end done.
    d = scratch()
    gone = os.path.join(d, "inbound")
    net_config(d, gone)
    check("tallynet: Inbound missing", run("tallynet", ["import", "-D" + d], d), 2, gone,
          "No such file or directory", "Inbound")
    # The booth file cannot be opened: the reason, not just the name.
    d = scratch()
    inbound = os.path.join(d, "in")
    os.mkdir(inbound)
    net_config(d, inbound)
    os.mkdir(os.path.join(d, "NETVOTE.QST"))
    check("tallynet: booth file is a directory", run("tallynet", ["import", "-D" + d], d), 4,
          "NETVOTE.QST", "cannot open")
    # TALLYNET.CFG that is a FIFO, or missing: named with the reason.
    d = scratch()
    os.mkfifo(os.path.join(d, "TALLYNET.CFG"), 0o666)
    check("tallynet: TALLYNET.CFG is a FIFO", run("tallynet", ["import", "-D" + d], d), 2,
          "TALLYNET.CFG", "not an ordinary file")
    gone = os.path.join(d, "nowhere")
    check("tallynet: data directory missing", run("tallynet", ["import", "-D" + gone], d), 2,
          gone, "No such file or directory")


def tool_cases():
    def says(case, result, code, *words):
        got, out, err = result
        text = (out + err).decode("utf-8", "replace")
        lacking = [w for w in words if w not in text]
        if got != code or lacking:
            failures.failures.append("%s: exit %s (expected %s), lacks %r:\n%s"
                                     % (case, got, code, lacking, text))
        else:
            print("ok   " + case)

    # No board and no TALLY: the directory it looked in is named.
    d = scratch()
    says("tallymaint: no board, no TALLY", run("tallymaint", ["CHECK"], d), 2,
         "use default directory " + d, "TALLYBOX.QST")
    # A path from TALLY as the sysop spelled it.
    says("tallyresults: TALLY names a directory without the board",
         run("tallyresults", [], d, env={"TALLY": d}), 1, '"%s/TALLYBOX.QST"' % d)
    says("tallyresults: a misspelt option with a value",
         run("tallyresults", ["--fromats=html"], d), 3, "unknown option --fromats")


def main():
    if require(*PROGRAMS) is False:
        return 77
    door_cases()
    net_cases()
    tool_cases()
    for f in failures.failures:
        print("FAIL " + f)
    return 1 if failures.failures else 0


if __name__ == "__main__":
    sys.exit(main())
