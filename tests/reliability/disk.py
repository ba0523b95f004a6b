#!/usr/bin/python3
"""Disk faults: a data directory on a disk that is full, and one that is
read-only. Every program shows its failure message and loses nothing that
was already stored; after space comes back, the door's next record lands at
a whole-record position."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tally import checks, dropfiles, maint, mounts, programs, records  # noqa: E402
from tally.door import Door, door_env  # noqa: E402
from tally.scenario import Scenario  # noqa: E402
from tally.editor import Editor  # noqa: E402

s = Scenario("disk: full disk and read-only data directory")
tallybox, tallymaint, tallyupgrade, talldoor, tallyedit = programs.require(
    "tallybox", "tallymaint", "tallyupgrade", "talldoor", "tallyedit")

full = os.path.join(s.work, "full")
if not mounts.tmpfs(full, 256):
    print("SKIPPED: cannot mount a tmpfs here (needs root and mount)")
    sys.exit(programs.SKIP)
mounted = [full]


def files(directory):
    return {n: open(os.path.join(directory, n), "rb").read() for n in sorted(os.listdir(directory))
            if os.path.isfile(os.path.join(directory, n)) and n != "FILLER.BIN"}


try:
    env = door_env(full, {"TALLY_OPEN_WAIT": "2"})
    # Six records end 418 bytes before a page boundary, so the seventh
    # cannot be written whole on a full disk; seventeen voter records
    # likewise leave 84 bytes for the eighteenth.
    booths = [records.Booth(f"Stored question {n}", ["Yes", "No"], votes=[n, 1]) for n in range(6)]
    voters = [records.Voter(f"Stored caller {i}", [1] * 6 + [0] * 194) for i in range(17)]
    records.write_booths(os.path.join(full, "TALLYBOX.QST"), booths)
    records.write_voters(os.path.join(full, "TALLYBOX.USR"), voters)
    tools = os.path.join(full, "tools")
    os.makedirs(tools)
    v1 = bytearray(39204)
    v1[0] = 20  # twenty questions of the 1.xx form, each with a text
    for i in range(20):
        v1[1922 + 60 * i: 1922 + 60 * i + 12] = f"Old quest {i:02d}".encode()[:12]
        v1[3122 + 2 * i] = 3
    open(os.path.join(tools, "TALLYBOX.BBS"), "wb").write(bytes(v1))
    dropfiles.door_sys(tools, "Some Caller", 1)
    door_sys = open(os.path.join(tools, "DOOR.SYS"), "rb").read()
    mounts.fill(full)
    before = files(full)

    # 1. A new caller cannot be registered: the door says so and ends with 1.
    d = Door(tallybox, s.work, 1, "New caller", full, env=env)
    try:
        d.expect("Unable to access user file. File may be locked or full.", 30)
        d.send("\r")
        status = d.wait(30)
        s.count("bad_disk_cases")
        if status != 1:
            s.fail(f"full disk: unregistered caller got errorlevel {status}, expected 1")
    finally:
        d.close()
    after = files(full)
    f = checks.Failures()
    for name in ("TALLYBOX.QST",):
        f.check(after.get(name) == before[name], f"full disk: {name} changed by a refused caller")
    usr = after.get("TALLYBOX.USR", b"")
    # The write that failed may leave a piece of a record at the end (a scan
    # ignores it); what was stored before stays as it was.
    f.check(usr[: len(before["TALLYBOX.USR"])] == before["TALLYBOX.USR"],
            "full disk: earlier voter records changed")
    if len(usr) % records.VOTER_SIZE:
        s.count("partial_records_left_by_full_disk")

    # 2. A caller already known votes (in place: no new space needed) and
    #    then tries to add a question, which cannot be stored whole.
    d = Door(tallybox, s.work, 2, "Stored caller 3", full, env=env)
    try:
        d.enter()
        # Everything is voted on already; the add must fail cleanly.
        result = d.add_question("A question for a full disk", ["Yes", "No"])
        s.count("bad_disk_cases")
        f.check(result == "unable", f"full disk: adding a question gave {result!r}")
        d.quit()
    finally:
        d.close()
    qst = open(os.path.join(full, "TALLYBOX.QST"), "rb").read()
    f.check(qst[: 6 * records.BOOTH_SIZE] == before["TALLYBOX.QST"],
            "full disk: stored questions changed")

    # 3. tallymaint PACK needs a second copy of the booth file: it must stop
    #    and leave every record where a sysop finds it.
    rec = records.read_booths(os.path.join(full, "TALLYBOX.QST"))[0]
    rec[2].deleted = 1
    records.write_booths(os.path.join(full, "TALLYBOX.QST"), rec)
    stored = files(full)
    code, out = maint.run(tallymaint, full, "PACK")
    s.count("bad_disk_cases")
    now = files(full)
    safe = stored["TALLYBOX.QST"] in (now.get("TALLYBOX.QST"), now.get("TALLYBOX.QNW"))
    f.check(safe,
            f"full disk: PACK (exit {code}) left no whole copy of the booth file: {sorted(now)}")
    f.check(code != 0 or now.get("TALLYBOX.QST") != stored["TALLYBOX.QST"],
            "full disk: PACK reported success but did nothing")
    f.check(now.get("TALLYBOX.USR") == stored["TALLYBOX.USR"] or code == 0,
            "full disk: a failed PACK changed the voter file")

    # 4. tallyupgrade cannot write its target; talldoor cannot rewrite DOOR.SYS.
    code, out = maint.run(tallyupgrade, tools)
    s.count("bad_disk_cases")
    f.check(code != 0 and "Unable" in out,
            f"full disk: tallyupgrade exit {code}, output {out[-200:]!r}")
    f.check(open(os.path.join(tools, "TALLYBOX.BBS"), "rb").read() == bytes(v1),
            "full disk: tallyupgrade changed its source")
    if os.path.exists(os.path.join(tools, "TALLYBOX.QST")):
        os.remove(os.path.join(tools, "TALLYBOX.QST"))
    code, out = maint.run(talldoor, tools, "DOOR.SYS", "Appended Name")
    s.count("bad_disk_cases")
    kept = [n for n in os.listdir(tools) if n in ("DOOR.SYS", "DOOR.TMP")
            and open(os.path.join(tools, n), "rb").read() == door_sys]
    if code == 0:
        lines = open(os.path.join(tools, "DOOR.SYS"), "rb").read().split(b"\r\n")
        f.check(len(lines) >= 52 and lines[34].endswith(b" Appended Name"),
                "full disk: talldoor reported success with a broken DOOR.SYS")
    else:
        f.check(kept, f"full disk: talldoor (exit {code}) left no whole copy of DOOR.SYS: "
                      f"{os.listdir(tools)}")

    # 5. tallyedit cannot append a new record: it says so, and the records
    #    already stored stay as they are.
    stored_qst = open(os.path.join(full, "TALLYBOX.QST"), "rb").read()
    ed = Editor(tallyedit, full, "TALLYBOX.QST")
    try:
        ed.expect("F1-HELP", 20)
        ed.drain(0.5)
        for key in ("\x1b[2~", "Record for a full disk\r", "Yes\r" + "\r" * 14, "\x1b[21~"):
            ed.send(key)
            ed.drain(0.4)
        ed.expect("Unable To Save Record", 10)
        ed.send(" ")
        ed.drain(0.4)
        code = ed.leave(10)
    finally:
        ed.close()
    s.count("bad_disk_cases")
    f.check(code == 0, f"full disk: tallyedit exit {code} after a failed save")
    now_qst = open(os.path.join(full, "TALLYBOX.QST"), "rb").read()
    whole = len(stored_qst) - len(stored_qst) % records.BOOTH_SIZE
    f.check(now_qst[:whole] == stored_qst[:whole], "full disk: tallyedit changed stored records")

    # Space comes back: the next question lands at a whole-record position.
    mounts.free(full)
    if os.path.exists(os.path.join(full, "TALLYBOX.QNW")):
        maint.run(tallymaint, full, "PACK")
    d = Door(tallybox, s.work, 2, "Caller after the full disk", full, env=env)
    try:
        d.enter()
        result = d.add_question("A question after the disk had room again", ["Yes", "No"])
        f.check(result == "saved", f"after the full disk: adding gave {result!r}")
        d.quit()
    finally:
        d.close()
    checks.whole_files(full, "TALLYBOX", f)
    qs, trailing = records.read_booths(os.path.join(full, "TALLYBOX.QST"))
    f.check(trailing == 0 and qs and qs[-1].question == "A question after the disk had room again",
            f"after the full disk: the new question is not the last whole record "
            f"({trailing} stray bytes)")
    vs, trailing = records.read_voters(os.path.join(full, "TALLYBOX.USR"))
    f.check(trailing == 0 and len(vs) == 18 and vs[17].name == "Caller after the full disk"
            and [v.name for v in vs[:17]] == [v.name for v in voters],
            f"after the full disk: voter records {[v.name for v in vs]}, {trailing} stray bytes")
    for item in f.items:
        s.fail(item)

    # --- read-only data directory -------------------------------------------------
    source = os.path.join(s.work, "ro-source")
    view = os.path.join(s.work, "ro")
    os.makedirs(source)
    records.write_booths(os.path.join(source, "TALLYBOX.QST"), booths)
    records.write_voters(os.path.join(source, "TALLYBOX.USR"), voters)
    dropfiles.door_sys(source, "Stored caller 1", 1)
    if not mounts.read_only_view(source, view):
        print("  (read-only bind mount not available: read-only cases skipped)")
    else:
        mounted.append(view)
        stored = files(source)
        env = door_env(view, {"TALLY_OPEN_WAIT": "2"})
        d = Door(tallybox, s.work, 3, "Stored caller 1", view, env=env)
        try:
            # The voter file cannot be opened for update: the caller is refused.
            d.expect("Unable to access user file. File may be locked or full.", 30)
            d.send("\r")
            status = d.wait(30)
            if status != 1:
                s.fail(f"read-only: errorlevel {status}, expected 1")
        finally:
            d.close()
        s.count("bad_disk_cases")
        for args, want in ((["PACK"], "Error Opening"), (["RESET"], "Error Opening")):
            code, out = maint.run(tallymaint, view, *args)
            s.count("bad_disk_cases")
            if want not in out or code == 0:
                s.fail(f"read-only: tallymaint {args[0]} exit {code}, output {out[-200:]!r}")
        code, out = maint.run(talldoor, view, "DOOR.SYS", "Extra")
        s.count("bad_disk_cases")
        if code == 0:
            s.fail(f"read-only: talldoor claimed success: {out[-200:]!r}")
        code, out = maint.run(tallyupgrade, view)
        s.count("bad_disk_cases")
        # The editor can neither open the booth file for writing nor create it.
        ed = Editor(tallyedit, view, "TALLYBOX.QST")
        try:
            ed.expect("Unable to creat new record", 20)
            ed.send(" ")
            code = ed.wait(10)
        finally:
            ed.close()
        s.count("bad_disk_cases")
        if code != 3:
            s.fail(f"read-only: tallyedit exit {code}, expected 3")
        if files(source) != stored:
            s.fail("read-only: a file changed under a read-only mount")
finally:
    for m in mounted:
        mounts.unmount(m)
s.finish()
