"""What every program leaves on disk, under a umask of 000 (as a careless
service manager starts them): no file any of them creates is writable by
other accounts; logs are the owner's and the group's (0660), the key file the
owner's (0600), published results readable by all (0644). And a log is never
written through what someone left at its name: a symbolic link (to a file of
the account the programs run as, or to nowhere), a second hard link, a FIFO."""
import atexit
import os
import shutil
import stat
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "reliability"))
from tally import dropfiles, records  # noqa: E402
from tally.door import Door, door_env  # noqa: E402
from tally.editor import Editor  # noqa: E402
from tally.programs import require  # noqa: E402

(tallybox, tallyedit, tallymaint, tallyresults, tallyupgrade, talldoor,
 tallynet) = require("tallybox", "tallyedit", "tallymaint", "tallyresults", "tallyupgrade",
                     "talldoor", "tallynet")
failures = []
VICTIM_TEXT = b"the sysop's own file\n"


def scratch(prefix):
    d = tempfile.mkdtemp(prefix=prefix)
    atexit.register(shutil.rmtree, d, True)
    return d


def check(ok, text):
    print(("ok   " if ok else "FAIL ") + text)
    if not ok:
        failures.append(text)


def env_for(data):
    env = {k: v for k, v in os.environ.items() if k not in ("TALLY", "tally", "TASK")}
    env.update({"TALLY": data, "TERM": "dumb"})
    return env


def careless():
    os.umask(0)


def run(argv, cwd):
    p = subprocess.run(argv, cwd=cwd, env=env_for(cwd), stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60,
                       preexec_fn=careless)
    return p.returncode, p.stderr.decode("utf-8", "replace")


def door(data, add=False):
    """A call to the main menu and out, or with a question added. Returns the
    errorlevel and what the door told its console."""
    work = scratch("created-files-node-")
    saved = os.umask(0)
    try:
        d = Door(tallybox, work, 1, "Ann Caller", data, env=door_env(data))
    finally:
        os.umask(saved)
    try:
        d.enter()
        if add:
            check(d.add_question("Modes?", ["Yes", "No"], allow_add=False) == "saved",
                  "tallybox: a question added")
        code = d.quit()
    finally:
        d.close()
    return code, d.console_text()


def net_config(data, members=""):
    box = os.path.join(data, "box")
    os.makedirs(box, exist_ok=True)
    with open(os.path.join(data, "TALLYNET.CFG"), "w") as f:
        f.write("Network modes\nAddress 1:2/3@testnet\nBase TALLYBOX\n"
                f"Inbound {data}/in\nLink 1:2/4@testnet filebox {box}\n"
                f"Link 1:2/5.1@testnet outbound {data}/outb\n{members}")
    os.makedirs(os.path.join(data, "in"), exist_ok=True)


def every_program(data):
    """Runs each program once the way a sysop would, so that each creates
    what it creates."""
    records.write_booths(os.path.join(data, "OLD.QST"),
                         [records.Booth("Kept?", ["Yes", "No"], votes=[1, 0])])
    # The door: a question added (booth file, voter file and log made).
    code, err = door(data, add=True)
    check(code == 0, f"tallybox ran: exit {code} {err[-300:]}")
    # The editor on a file that does not exist yet.
    saved = os.umask(0)
    try:
        editor = Editor(tallyedit, data, "EDITED.QST")
    finally:
        os.umask(saved)
    check(editor.leave() == 0, "tallyedit ran")
    # PACK, RESET (they keep backups), RESTORE.
    for args in (["PACK"], ["RESET"], ["RESTORE", "1"]):
        code, err = run([tallymaint] + args, data)
        check(code == 0, f"tallymaint {args[0]} ran: exit {code} {err[-300:]}")
    code, err = run([tallyresults, "--out=" + data], data)
    check(code == 0, f"tallyresults ran: exit {code} {err[-300:]}")
    v1 = bytearray(39204)
    v1[0] = 1
    v1[1922:1922 + 8] = b"Old one?"
    v1[3122] = 2
    open(os.path.join(data, "UPGRADE.BBS"), "wb").write(bytes(v1))
    code, err = run([tallyupgrade, "UPGRADE"], data)
    check(code == 0, f"tallyupgrade ran: exit {code} {err[-300:]}")
    dropfiles.door_sys(data, "Some Caller", 1)
    code, err = run([talldoor, "DOOR.SYS", " x"], data)
    check(code == 0, f"talldoor ran: exit {code} {err[-300:]}")
    net_config(data)
    p = subprocess.run([tallynet, "keygen", "-D" + data], env=env_for(data),
                       capture_output=True, text=True, timeout=60, preexec_fn=careless)
    check(p.returncode == 0, f"tallynet keygen ran: exit {p.returncode} {p.stderr[-300:]}")
    net_config(data, p.stdout)
    for command in ("export", "import", "status"):
        code, err = run([tallynet, command, "-D" + data], data)
        check(code in (0, 5), f"tallynet {command} ran: exit {code} {err[-300:]}")


def modes_case():
    data = scratch("created-files-")
    every_program(data)
    expected = {"TALLY001.LOG": 0o660, "TALLYNET.LOG": 0o660, "TALLYNET.KEY": 0o600,
                "TALLYBOX.txt": 0o644, "TALLYBOX.ans": 0o644, "TALLYBOX.json": 0o644,
                "TALLYBOX.html": 0o644}
    seen = set()
    for root, dirs, files in os.walk(data):
        for name in dirs + files:
            path = os.path.join(root, name)
            mode = stat.S_IMODE(os.lstat(path).st_mode)
            relative = os.path.relpath(path, data)
            seen.add(relative)
            check(not mode & stat.S_IWOTH, f"{relative} ({oct(mode)}) is not world-writable")
            if relative in expected:
                check(mode == expected[relative], f"{relative} is {oct(expected[relative])}")
    for name in expected:
        check(name in seen, f"{name} was made")
    for made in ("outb/tallynet", "outb/00020005.pnt/00000001.flo", "TALLYBOX.NET"):
        check(made in seen, f"{made} was made")
    check(len(seen) > len(expected) + 6, f"the programs made their files: {sorted(seen)}")


def victim(directory):
    path = os.path.join(directory, "victim")
    with open(path, "wb") as f:
        f.write(VICTIM_TEXT)
    return path


def planted_cases():
    """Each log name with something planted at it: the program still runs,
    writes nowhere through it, and says why it cannot log."""
    plants = {
        "symbolic link": lambda at, d: os.symlink(victim(d), at),
        "link to nowhere": lambda at, d: os.symlink(os.path.join(d, "made-through-link"), at),
        "hard link": lambda at, d: os.link(victim(d), at),
        "FIFO": lambda at, d: os.mkfifo(at),
    }
    logs = {
        "TALLY001.LOG": lambda d: door(d),
        "TALLYNET.LOG": lambda d: run([tallynet, "keygen", "-D" + d], d),
    }
    for log, program_run in logs.items():
        for kind, plant in plants.items():
            data = scratch("planted-log-")
            if log == "TALLYNET.LOG":
                net_config(data)
            at = os.path.join(data, log)
            plant(at, data)
            try:
                code, err = program_run(data)
            except subprocess.TimeoutExpired:
                check(False, f"{log} as a {kind}: the program hung")
                continue
            what = f"{log} as a {kind}"
            check(code == 0, f"{what}: the program ran (exit {code})")
            if os.path.exists(os.path.join(data, "victim")):
                check(open(os.path.join(data, "victim"), "rb").read() == VICTIM_TEXT,
                      f"{what}: the file behind it is untouched")
            check(not os.path.exists(os.path.join(data, "made-through-link")),
                  f"{what}: nothing made through it")
            check(log in err, f"{what}: standard error names the log: {err.strip()[-200:]!r}")


def main():
    modes_case()
    planted_cases()
    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


sys.exit(main())
