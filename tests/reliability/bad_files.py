#!/usr/bin/python3
"""Bad files: damaged booth files, voter files and 1.xx files, as a crash, a
full disk or another program may leave them. The door, tallymaint, tallyedit
and tallyupgrade must read them without a crash, a sanitizer report or a hang,
and change nothing that the caller or the sysop did not ask them to change."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tally import maint, programs, records  # noqa: E402
from tally.badcase import Cases, good_voters  # noqa: E402
from tally.editor import Editor  # noqa: E402
from tally.scenario import Scenario  # noqa: E402

s = Scenario("bad files: damaged booth, voter and 1.xx files")
tallybox, tallymaint, tallyupgrade, talldoor, tallyedit = programs.require(
    "tallybox", "tallymaint", "tallyupgrade", "talldoor", "tallyedit")
rnd = s.random
cases = Cases(s, tallybox)
fresh, snapshot, get_out, pick = cases.fresh, cases.snapshot, cases.get_out, cases.pick
judge, door_case = cases.judge, cases.door_case
unchanged, voters_kept = cases.unchanged, cases.voters_kept


# --- damaged booth files ---------------------------------------------------------------
def raw_booth(**fields):
    return records.Booth(**fields).encode()


def patched(record, offset, data):
    return record[:offset] + data + record[offset + len(data):]


good = raw_booth(question="Sound one", answers=["A", "B"], votes=[1, 1])
damaged_booths = {
    "booth file of 100 bytes": good[:100],
    "booth file of 2.5 records": good * 2 + good[:306],
    "empty booth file": b"",
    "answer_count -5": patched(good, 536, (-5 & 0xFFFF).to_bytes(2, "little")) + good,
    "answer_count 300": patched(good, 536, (300).to_bytes(2, "little")) + good,
    "negative votes and total":
        patched(patched(good, 538, b"\xff\x80" * 15), 568, b"\x00\x80") + good,
    "votes above total": patched(good, 568, (1).to_bytes(2, "little")) + good,
    "texts without NUL": b"\xdb" * 613 + good,
    "flag bytes 0xFF": patched(good, 570, b"\xff\xff\x00") + good,
    "all bytes 0xFF": b"\xff" * 613 * 2,
    "random bytes": bytes(rnd.randrange(256) for _ in range(613 * 4 + 17)),
    "250 records, the live ones past 200": b"".join(
        raw_booth(question=f"Old {n}", answers=["x"], deleted=1) for n in range(200)) + b"".join(
        raw_booth(question=f"Late question {n}", answers=["Yes", "No"]) for n in range(50)),
}
for case, content in pick(damaged_booths):
    data = fresh(booth_bytes=content)
    before = snapshot(data)
    # Look at every list and every result, without voting.
    door_case(f"door, {case}", data, keys=["\r", "V", "Q", "\r", "R", "1", "\r", "Q", "\r"],
              wait_first="Press [ENTER]")
    after = snapshot(data)
    unchanged(f"door, {case}", before, after)
    voters_kept(f"door, {case}", before, after)
    # Vote where the door lets the caller: only the voted record may change.
    data = fresh(booth_bytes=content)
    before = snapshot(data)
    door_case(f"door voting, {case}", data, keys=["\r", "V", "1", "1\r", "\r", "\r", "Q", "\r"],
              wait_first="Press [ENTER]")
    after = snapshot(data)
    voters_kept(f"door voting, {case}", before, after, caller="Known caller 1")
    old, new = before["TALLYBOX.QST"], after.get("TALLYBOX.QST", b"")
    if len(new) != len(old):
        s.fail(f"door voting, {case}: booth file went from {len(old)} to {len(new)} bytes")
    changed = [n for n in range(len(old) // 613)
               if old[n * 613:(n + 1) * 613] != new[n * 613:(n + 1) * 613]]
    if len(changed) > 1:
        s.fail(f"door voting, {case}: records {changed} changed by one vote")
    if new[len(old) - len(old) % 613:] != old[len(old) - len(old) % 613:]:
        s.fail(f"door voting, {case}: the partial record at the end changed")
    voters, _ = records.read_voters(os.path.join(data, "TALLYBOX.USR"))
    for v in voters:
        if any(m not in (0, 1) for m in v.voted):
            s.fail(f"door voting, {case}: {v.name} has marks other than 0 and 1")
    # The utilities on the same file.
    for command in ("PACK", "RESET"):
        data = fresh(booth_bytes=content)
        code, out = maint.run(tallymaint, data, command)
        judge(f"tallymaint {command}, {case}", code, out, False)
        after = snapshot(data)
        length = len(after.get("TALLYBOX.QST", b""))
        # PACK writes whole records only; RESET leaves a partial record alone.
        if (command == "PACK" and length % 613) or (command == "RESET" and length != len(content)):
            s.fail(f"tallymaint {command}, {case}: booth file of {length} bytes "
                   f"(was {len(content)})")
    data = fresh(booth_bytes=content)
    ed = Editor(tallyedit, data, "TALLYBOX.QST")
    try:
        ed.expect(["F1-HELP", "NEW RECORD INPUT"], 20)
        for key in ("\x1b[6~", "\x1b[6~", "\x1b[5~"):
            ed.send(key)
            ed.drain(0.1)
        code = ed.leave(10)
    finally:
        ed.close()
    judge(f"tallyedit, {case}", code, ed.clean, code is None)
    if snapshot(data).get("TALLYBOX.QST") != content:
        s.fail(f"tallyedit, {case}: browsing changed the booth file")

# A booth file that ends in a piece of a record: the next question added
# lands at a whole-record position, where the lists and results find it.
for case, content in (("2.5 records", good * 2 + good[:306]), ("100 bytes", good[:100])):
    data = fresh(booth_bytes=content)
    d = door_case(f"door adding, {case}", data,
                  keys=["\r", "A", "Added after a piece\r", "One\r", "Two\r", "\r", "N", "Y"],
                  wait_first="Press [ENTER]")
    added, trailing = records.read_booths(os.path.join(data, "TALLYBOX.QST"))
    whole = len(content) // records.BOOTH_SIZE
    if trailing or len(added) != whole + 1 or added[-1].question != "Added after a piece" \
            or records.read_booths(os.path.join(data, "TALLYBOX.QST"))[0][:whole] != \
            [records.decode_booth(content[i * 613:(i + 1) * 613]) for i in range(whole)]:
        s.fail(f"door adding, {case}: {len(added)} records, {trailing} stray bytes, "
               f"last {added[-1].question if added else None!r}")


# --- damaged 1.xx files for tallyupgrade ------------------------------------------------------
def v1_block(count, answer_counts, fill=0):
    block = bytearray([fill]) * 39204
    block[0:2] = (count & 0xFFFF).to_bytes(2, "little")
    for i, c in enumerate(answer_counts):
        block[3122 + 2 * i:3124 + 2 * i] = (c & 0xFFFF).to_bytes(2, "little")
    return bytes(block)


damaged_v1 = {
    "question count 300": v1_block(300, [5] * 20),
    "question count -1": v1_block(-1, [5] * 20),
    "answer counts -7 and 999": v1_block(20, [-7, 999] * 10),
    "no NUL anywhere": v1_block(20, [20] * 20, fill=0x41),
    "1.xx file of 5 bytes": v1_block(3, [2] * 20)[:5],
    "empty 1.xx file": b"",
    "1.xx file of 100000 bytes": v1_block(2, [3] * 20) + b"\xff" * 60796,
}
for case, content in pick(damaged_v1):
    data = fresh(booth_bytes=False, voter_bytes=False)
    open(os.path.join(data, "TALLYBOX.BBS"), "wb").write(content)
    code, out = maint.run(tallyupgrade, data)
    judge(f"tallyupgrade, {case}", code, out, False)
    made, trailing = records.read_booths(os.path.join(data, "TALLYBOX.QST"))
    if trailing or len(made) > 20:
        s.fail(f"tallyupgrade, {case}: {len(made)} records and {trailing} stray bytes")
    for b in made:
        if not (0 <= b.answer_count <= 15 and b.total_votes == 0 and not any(b.votes)
                and (b.allow_add, b.mandatory, b.deleted) == (1, 0, 0)
                and len(b.question) <= 70 and all(len(a) <= 30 for a in b.answers)):
            s.fail(f"tallyupgrade, {case}: record {b}")
            break
    if open(os.path.join(data, "TALLYBOX.BBS"), "rb").read() != content:
        s.fail(f"tallyupgrade, {case}: the source changed")

# --- damaged voter files ------------------------------------------------------------------
voter = records.Voter("Known caller 1", [1, 0, 1] + [0] * 197).encode()
damaged_voters = {
    "voter file of 100 bytes": voter[:100],
    "voter file of 2.5 records": voter + good_voters[0].encode() + voter[:118],
    "name without NUL": b"N" * 36 + bytes(200) + voter,
    "marks 0xFF": voter[:36] + b"\xff" * 200,
    "random bytes": bytes(rnd.randrange(256) for _ in range(236 * 3 + 5)),
}
if s.full:
    damaged_voters["30000 records, caller not among them"] = b"".join(
        records.Voter(f"Filler {i:05d}").encode() for i in range(30000))
for case, content in pick(damaged_voters):
    for name in ("Known caller 1", "N" * 35):
        data = fresh(voter_bytes=content)
        before = snapshot(data)
        door_case(f"door, {case}, caller {name[:14]}", data, name=name,
                  keys=["\r", "V", "1", "1\r", "\r", "\r", "Q", "\r"], wait_first="Press [ENTER]")
        after = snapshot(data)
        voters_kept(f"door, {case}", before, after, caller=name)
        voters, trailing = records.read_voters(os.path.join(data, "TALLYBOX.USR"))
        names = [v.name for v in voters]
        if names.count(name) > 1:
            s.fail(f"door, {case}: {name!r} registered twice")
s.finish()
