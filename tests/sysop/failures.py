"""What a sysop is told when a program meets a file it cannot use: each
program as a real process against missing, held, unreadable and read-only
files and paths past the old length limits. Every row checks the exit code
and that standard error names the file and the system's reason.

As root (where permissions stop nothing) the programs run as "nobody"."""
import os
import pty
import stat
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "reliability"))
sys.path.insert(0, os.path.dirname(__file__))
from tally.holder import Holder  # noqa: E402
from tally.programs import program, require  # noqa: E402
from terminal_reads import read_until_closed  # noqa: E402

PROGRAMS = ["tallybox", "tallyedit", "tallymaint", "tallyupgrade", "talldoor"]
NOBODY = 65534
failures = []


def others_may_run(path):
    """True when a user other than the owner can reach and run `path`."""
    path = os.path.abspath(path)
    while True:
        if not os.stat(path).st_mode & stat.S_IXOTH:
            return False
        parent = os.path.dirname(path)
        if parent == path:
            return True
        path = parent


# As root (where permissions stop nothing) the programs run as "nobody",
# when nobody can reach them; otherwise the permission cases are skipped.
DEMOTE = os.geteuid() == 0 and others_may_run(program("tallybox"))
PERMISSIONS_COUNT = os.geteuid() != 0 or DEMOTE


def as_user():
    if DEMOTE:
        os.setgid(NOBODY)
        os.setuid(NOBODY)


def scratch():
    d = tempfile.mkdtemp(prefix="sysop-failures-")
    os.chmod(d, 0o777)
    return d


def write(path, data=b"", mode=0o666):
    with open(path, "wb") as f:
        f.write(data)
    os.chmod(path, mode)
    return path


def run(name, args, cwd, env=None, stdin=b"", on_pty=False, keys=b"x"):
    """Returns (exit code, standard output, standard error)."""
    full_env = {k: v for k, v in os.environ.items() if k not in ("TALLY", "tally", "TASK")}
    full_env.update(env or {})
    err_r, err_w = os.pipe()
    if not on_pty:
        p = subprocess.run([program(name)] + args, cwd=cwd, env=full_env, input=stdin,
                           stdout=subprocess.PIPE, stderr=err_w, preexec_fn=as_user,
                           timeout=60)
        os.close(err_w)
        err = os.read(err_r, 1 << 20)
        os.close(err_r)
        return p.returncode, p.stdout, err
    pid, master = pty.fork()
    if pid == 0:
        os.dup2(err_w, 2)
        os.chdir(cwd)
        as_user()
        full_env["TERM"] = "xterm"
        os.execve(program(name), [name] + args, full_env)
    os.close(err_w)
    sent = []

    def type_once():
        if not sent:
            os.write(master, keys)
            sent.append(True)

    out = read_until_closed(master, 30, type_once)
    _, status = os.waitpid(pid, 0)
    err = os.read(err_r, 1 << 20)
    os.close(err_r)
    os.close(master)
    return os.waitstatus_to_exitcode(status), out, err


def check(case, result, code, *words):
    if "Permission denied" in words and not PERMISSIONS_COUNT:
        print("skip %s: root, and nobody cannot reach the programs" % case)
        return
    got_code, _, err = result
    text = err.decode("utf-8", "replace")
    problems = []
    if got_code not in (code if isinstance(code, tuple) else (code,)):
        problems.append("exit %s, expected %s" % (got_code, code))
    for word in words:
        if word not in text:
            problems.append("standard error lacks %r" % word)
    if problems:
        failures.append("%s: %s\n    stderr: %s" % (case, "; ".join(problems), text.strip()))
    else:
        print("ok   %s" % case)


def door32(node_dir):
    write(os.path.join(node_dir, "DOOR32.SYS"),
          b"0\r\n-1\r\n38400\r\nTest BBS\r\n1\r\nAnn Caller\r\nAnn\r\n10\r\n30\r\n1\r\n1\r\n")


# The call goes on: Q, or the end of the scripted input (carrier lost).
CALL_ENDS = (0, 1)


def door_cases():
    # No drop file where -S points.
    d = scratch()
    missing = os.path.join(d, "drop", "node1")
    check("tallybox: drop-file directory missing",
          run("tallybox", ["-D" + d, "-S" + missing], d), 10, missing,
          "does not exist")
    # A drop file nobody may read.
    d = scratch()
    door32(d)
    os.chmod(os.path.join(d, "DOOR32.SYS"), 0)
    check("tallybox: drop file unreadable",
          run("tallybox", ["-D" + d, "-S" + d], d), 11, "DOOR32.SYS", "Permission denied")
    # A drop-file directory past the old 59 characters is used whole.
    d = scratch()
    deep = os.path.join(d, "install-of-the-bbs-with-a-long-name", "drop", "node1" + "x" * 60)
    os.makedirs(deep)
    os.chmod(os.path.dirname(deep), 0o777)
    os.chmod(deep, 0o777)
    door32(deep)
    code, _, err = run("tallybox", ["-D" + d, "-S" + deep], d, stdin=b"\rQ")
    if code in (10, 11):
        failures.append("tallybox: long -S path not used: exit %d %s" % (code, err))
    else:
        print("ok   tallybox: drop-file directory of %d characters" % len(deep))
    # A data directory that does not exist, or a TALLY naming one: see
    # bad_inputs.py, which also checks that no file is made anywhere.
    # A configuration file that is there but cannot be read.
    d2 = scratch()
    door32(d2)
    write(os.path.join(d2, "Tallybox.CFG"), b"SysopName Sam\r\n", mode=0)
    check("tallybox: configuration file unreadable",
          run("tallybox", ["-D" + d2, "-S" + d2], d2, stdin=b"\rQ"), CALL_ENDS, "Tallybox.CFG",
          "Permission denied", "default settings")


def editor_cases():
    d = scratch()
    held = write(os.path.join(d, "HELD.QST"))
    holder = Holder(held)
    try:
        check("tallyedit: booth file held",
              run("tallyedit", [held], d, on_pty=True), 3, held, "held by another program")
    finally:
        holder.release()
    nowhere = "/no/such/dir/X.QST"
    check("tallyedit: directory missing", run("tallyedit", [nowhere], d, on_pty=True), 3,
          nowhere, "No such file or directory")
    unreadable = write(os.path.join(d, "LOCKED.QST"), mode=0)
    check("tallyedit: booth file unreadable",
          run("tallyedit", [unreadable], d, on_pty=True), 3, unreadable, "Permission denied")
    ro = os.path.join(d, "ro")
    os.mkdir(ro, 0o555)
    os.chmod(ro, 0o555)
    check("tallyedit: read-only directory",
          run("tallyedit", [os.path.join(ro, "NEW.QST")], d, on_pty=True), 3,
          os.path.join(ro, "NEW.QST"), "Permission denied")
    too_long = os.path.join(d, "p" * 300 + ".QST")
    check("tallyedit: name longer than the system allows",
          run("tallyedit", [too_long], d, on_pty=True), 3, "File name too long")


def upgrade_cases():
    d = scratch()
    check("tallyupgrade: source missing", run("tallyupgrade", [], d), 1, "TALLYBOX.BBS",
          "No such file or directory")
    write(os.path.join(d, "TALLYBOX.BBS"), bytes(39204), mode=0)
    check("tallyupgrade: source unreadable", run("tallyupgrade", [], d), 1, "TALLYBOX.BBS",
          "Permission denied")
    os.chmod(os.path.join(d, "TALLYBOX.BBS"), 0o644)
    os.chmod(d, 0o555)
    check("tallyupgrade: read-only directory", run("tallyupgrade", [], d), 2, "TALLYBOX.UPG",
          "Permission denied")
    os.chmod(d, 0o777)
    # A path past the old limits, directories with points in them included.
    deep = os.path.join(d, "v1.data-of-the-old-bbs-with-a-long-name", "polls" + "p" * 90)
    os.makedirs(deep)
    os.chmod(os.path.dirname(deep), 0o777)
    os.chmod(deep, 0o777)
    write(os.path.join(deep, "VOTES.BBS"), bytes(39204))
    check("tallyupgrade: path of %d characters" % len(deep),
          run("tallyupgrade", [os.path.join(deep, "VOTES")], d), 0)
    if not os.path.exists(os.path.join(deep, "VOTES.QST")):
        failures.append("tallyupgrade: no VOTES.QST beside the long path's VOTES.BBS")
    # An existing booth file, held or not, is never replaced.
    held = write(os.path.join(d, "TALLYBOX.QST"), mode=0o666)
    holder = Holder(held)
    try:
        check("tallyupgrade: target exists and is held", run("tallyupgrade", [], d), 4,
              "TALLYBOX.QST", "exists already")
    finally:
        holder.release()


def talldoor_cases():
    lines = b"".join(b"L%d\r\n" % n for n in range(1, 53))
    d = scratch()
    check("talldoor: DOOR.SYS missing", run("talldoor", ["DOOR.SYS", "X"], d), 1, "DOOR.SYS",
          "No such file or directory")
    write(os.path.join(d, "DOOR.SYS"), lines)
    os.chmod(d, 0o555)
    check("talldoor: read-only directory", run("talldoor", ["DOOR.SYS", "X"], d), 1,
          "DOOR.SYS", "Permission denied")
    os.chmod(d, 0o777)
    deep = os.path.join(d, "bbs-install-directory-with-a-long-name", "node1" + "n" * 80)
    os.makedirs(deep)
    os.chmod(os.path.dirname(deep), 0o777)
    os.chmod(deep, 0o777)
    write(os.path.join(deep, "DOOR.SYS"), lines)
    check("talldoor: path of %d characters" % len(deep),
          run("talldoor", [os.path.join(deep, "DOOR.SYS"), "X"], d), 0)


def main():
    if require(*PROGRAMS) is False:
        return 77
    door_cases()
    editor_cases()
    upgrade_cases()
    talldoor_cases()
    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
