#!/usr/bin/python3
"""Holders: the editor holding the booth file while nodes vote, and tallymaint
PACK and RESET while nodes vote.

A node that finds the file held waits, then shows its failure message and
writes nothing; after the holder lets go the next vote goes through. A
utility that finds a file held refuses and changes nothing; a utility that
runs between two votes leaves no file mixed or cut short."""
import os
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tally import checks, maint, programs, records  # noqa: E402
from tally.door import Door, door_env, MENU_PROMPT, NO_QUESTIONS, VOTE_PROMPT  # noqa: E402
from tally.editor import Editor  # noqa: E402
from tally.holder import Holder, drop_question  # noqa: E402
from tally.scenario import Scenario  # noqa: E402

s = Scenario("holders: the editor and tallymaint while nodes vote")
tallybox, tallyedit, tallymaint = programs.require("tallybox", "tallyedit", "tallymaint")
WAIT = 3
env = door_env(s.data, {"TALLY_OPEN_WAIT": str(WAIT)})
qst = os.path.join(s.data, "TALLYBOX.QST")
usr = os.path.join(s.data, "TALLYBOX.USR")


def snapshot():
    return {n: open(os.path.join(s.data, n), "rb").read() for n in ("TALLYBOX.QST", "TALLYBOX.USR")
            if os.path.exists(os.path.join(s.data, n))}


# --- 1. the editor holds the booth file ----------------------------------------------
nodes = 8 if s.full else 3
booths = [records.Booth(f"Held question {q}", ["Left", "Right"]) for q in range(3)]
records.write_booths(qst, booths)
doors = [Door(tallybox, s.work, i + 1, f"Waiting caller {i + 1}", s.data, env=env)
         for i in range(nodes)]
try:
    for d in doors:
        d.enter()
        d.send("V")
        d.expect("Choose a question or")
        d.send("1")
        d.expect(VOTE_PROMPT)
        d.expect(":")
    editor = Editor(tallyedit, s.data, "TALLYBOX.QST")
    editor.wait_browsing()
    held = snapshot()
    for d in doors:
        d.send("2\r")
    for d in doors:
        # The door waits for the file, then gives up without writing anything.
        d.expect("Unable to access the question file.", WAIT + 30)
        d.acknowledge()
        d.expect(MENU_PROMPT)
        s.count("held_file_refusals")
    # A caller arriving now can register (the voter file is free) but finds
    # no question it can open, and cannot add one either.
    late = Door(tallybox, s.work, nodes + 1, "Late caller", s.data, env=env)
    doors.append(late)
    late.enter()
    late.send("V")
    late.expect(NO_QUESTIONS, WAIT + 30)
    late.acknowledge()
    late.expect(MENU_PROMPT)
    result = late.add_question("Question while the editor runs", ["Yes", "No"])
    if result != "unable":
        s.fail(f"editor holding: adding a question gave {result!r}")
    s.count("held_file_refusals", 2)
    now = snapshot()
    if now["TALLYBOX.QST"] != held["TALLYBOX.QST"]:
        s.fail("editor holding: the booth file changed while the editor held it")
    # tallymaint finds the file held too, and refuses without changing anything.
    for command in ("PACK", "RESET"):
        code, out = maint.run(tallymaint, s.data, command)
        s.count("utility_refusals")
        if code == 0 or "Error Opening" not in out:
            s.fail(f"editor holding: tallymaint {command} exit {code}: {out[-200:]!r}")
    if snapshot() != now or os.path.exists(os.path.join(s.data, "TALLYBOX.QNW")):
        s.fail("editor holding: a refused tallymaint changed the files")
    code = editor.leave()
    if code != 0:
        s.fail(f"tallyedit ended with {code}")
    editor.close()
    # The file is free again: every node's next vote goes through.
    for d in doors[:nodes]:
        d.send("V")
        d.expect("Choose a question or")
        d.send("1")
        d.expect(VOTE_PROMPT)
        d.expect(":")
        d.send("2\r")
        d.expect("Press Enter")
        d.send("\r")
        d.expect("Choose a question or")
        d.send("Q")
        d.expect(MENU_PROMPT)
        d.quit()
    late.quit()
finally:
    for d in doors:
        d.close()
after, _ = records.read_booths(qst)
voters, _ = records.read_voters(usr)
f = checks.Failures()
checks.sound_booths(after, f)
f.check(after[0].votes == [0, nodes],
        f"editor holding: votes {after[0].votes}, expected [0, {nodes}]")
f.check([b.total_votes for b in after[1:]] == [0, 0],
        "editor holding: votes on questions nobody chose")
index = checks.one_record_per_name(voters, f)
for i in range(nodes):
    v = voters[index[f"Waiting caller {i + 1}"]]
    f.check(v.voted[:3] == [1, 0, 0], f"Waiting caller {i + 1}: marks {v.voted[:3]}")
for item in f.items:
    s.fail("editor holding: " + item)

# --- 2. a held voter file stops PACK before anything changes -------------------------------
booths = [records.Booth(f"Pack held {q}", ["A", "B"], deleted=q % 2) for q in range(6)]
records.write_booths(qst, booths)
records.write_voters(usr, [records.Voter("Someone", [1, 1, 0, 1, 0, 1] + [0] * 194)])
before = snapshot()
h = Holder(usr)
try:
    code, out = maint.run(tallymaint, s.data, "PACK")
finally:
    h.release()
s.count("utility_refusals")
if code == 0 or snapshot() != before or os.path.exists(os.path.join(s.data, "TALLYBOX.QNW")):
    s.fail(f"held voter file: PACK exit {code} changed the files: {out[-200:]!r}")

# --- 3. PACK and RESET run between the votes of busy nodes -----------------------------------
os.remove(usr)
busy = 16 if s.full else 4
questions = 30 if s.full else 10
booths = [records.Booth(f"Busy question {q:02d}", ["North", "South", "East"])
          for q in range(questions)]
records.write_booths(qst, booths)
stop = threading.Event()
runs = {"PACK": 0, "RESET": 0, "refused": 0}


def sysop():
    k = 0
    while not stop.is_set():
        # RESET clears every count and mark, and a caller in the door then
        # votes on the cleared board again: a few RESETs among the PACKs, so
        # that the callers' visits end.
        command = "RESET" if k % 25 == 24 and runs["RESET"] < 3 else "PACK"
        code, out = maint.run(tallymaint, s.data, command)
        if code == 0:
            runs[command] += 1
        else:
            runs["refused"] += 1
        k += 1
        time.sleep(0.02)


outcomes = []
lock = threading.Lock()


def caller(i):
    for visit in range(4 if s.full else 3):
        d = Door(tallybox, s.work, 50 + i, f"Busy caller {i}", s.data, env=env)
        try:
            d.enter(timeout=WAIT + 60)
            got = d.vote_all(lambda q, a: (i + visit) % len(a) + 1, timeout=WAIT + 60)
            with lock:
                outcomes.extend(o for _, _, o, _ in got)
            d.quit()
        finally:
            d.close()


s.run_callers_beside(busy, caller, sysop, stop)
code, out = maint.run(tallymaint, s.data, "PACK")
f = checks.Failures()
f.check(code == 0, f"busy: the last PACK exit {code}: {out[-200:]!r}")
checks.whole_files(s.data, "TALLYBOX", f)
after, _ = records.read_booths(qst)
checks.sound_booths(after, f)
f.check([b.question for b in after] == [b.question for b in booths],
        f"busy: questions after PACK/RESET: {[b.question for b in after]}")
for b, old in zip(after, booths):
    f.check(b.answers == old.answers and b.creator == old.creator and b.created == old.created,
            f"busy: {b.question!r} changed beyond its counts")
f.check(not os.path.exists(os.path.join(s.data, "TALLYBOX.QNW")), "busy: TALLYBOX.QNW left")
voters, _ = records.read_voters(usr)
checks.one_record_per_name(voters, f)
for v in voters:
    f.check(not any(v.voted[questions:]), f"busy: {v.name} has marks beyond the last question")
for item in f.items:
    s.fail(item)
# --- 4. PACK moves records under a caller who is in the door ---------------------------------
# The vote must not be written at the position the caller picked before PACK
# moved the records, and the caller's marks must not be written over PACK's
# renumbering.
if os.path.exists(usr):
    os.remove(usr)
booths = [records.Booth("Gone question", ["A", "B"], deleted=1),
          records.Booth("Kept question one", ["A", "B"]),
          records.Booth("Kept question two", ["A", "B"]),
          records.Booth("Kept question three", ["A", "B"])]
records.write_booths(qst, booths)
d = Door(tallybox, s.work, 90, "Caller during PACK", s.data, env=env)
try:
    d.enter()
    # Vote on "Kept question three" (position 3) before PACK.
    d.send("V")
    d.expect("Choose a question or")
    d.send("3")
    d.expect(VOTE_PROMPT)
    d.expect(":")
    d.send("1\r")
    d.expect("Press Enter")
    d.send("\r")
    # Now on the chooser again: pick "Kept question two" (position 2)...
    d.expect("Choose a question or")
    d.send("2")
    d.expect(VOTE_PROMPT)
    d.expect(":")
    # ...the sysop packs meanwhile: "Kept question three" moves to 2...
    code, out = maint.run(tallymaint, s.data, "PACK")
    if code != 0:
        s.fail(f"pack under a caller: PACK exit {code}: {out[-200:]!r}")
    # ...and the caller answers: position 2 is no longer the question she
    # picked, so the list comes back instead of a vote.
    d.send("2\r")
    if d.expect(["Press Enter", "Unable to", "Choose a question or"]) != 2:
        s.fail("pack under a caller: the vote was not refused with the list shown again")
        d.send("\r")
        d.drain(0.3)
    d.send("Q")
    d.expect(MENU_PROMPT)
    d.quit()
finally:
    d.close()
after, _ = records.read_booths(qst)
voters, _ = records.read_voters(usr)
by_q = {b.question: b for b in after}
pos = {b.question: n for n, b in enumerate(after)}
if by_q["Kept question three"].votes != [1, 0]:
    s.fail("pack under a caller: 'Kept question three' has votes "
           f"{by_q['Kept question three'].votes}, "
           "the caller cast [1, 0] there (a vote meant for another question landed on it)")
if by_q["Kept question two"].votes != [0, 0]:
    s.fail(f"pack under a caller: 'Kept question two' has votes {by_q['Kept question two'].votes}")
marks = {n for n, m in enumerate(voters[0].voted) if m} if voters else set()
want = {pos["Kept question three"]}
if by_q["Kept question two"].total_votes:
    want.add(pos["Kept question two"])
if marks != want:
    s.fail(f"pack under a caller: marks at {sorted(marks)}, the votes are at {sorted(want)} "
           f"(positions now: {pos})")

# --- 5. the sysop deletes questions and packs while nodes vote -------------------------------
# Without RESET every count is known: each vote a caller saw counted must be
# on the question and answer the caller saw, whatever PACK moved meanwhile,
# and each caller's marks must sit at the positions of those questions now.
if os.path.exists(usr):
    os.remove(usr)
questions = 24 if s.full else 10
drops = questions // 2
booths = [records.Booth(f"Moving question {q:02d}", ["Up", "Down", "Strange"])
          for q in range(questions)]
records.write_booths(qst, booths)
stop.clear()
dropped = []


def dropper():
    while not stop.is_set():
        time.sleep(0.05)
        if len(dropped) < drops:
            question = drop_question(qst, rnd.choice)
            if question is None:
                continue
            dropped.append(question)
        code, out = maint.run(tallymaint, s.data, "PACK")
        runs["PACK" if code == 0 else "refused"] += 1


seen = []  # (caller, question, answer) the caller saw counted
moving_outcomes = []


def mover(i):
    for visit in range(3 if s.full else 2):
        name = f"Moving caller {i}"
        d = Door(tallybox, s.work, 70 + i, name, s.data, env=env)
        try:
            d.enter(timeout=WAIT + 60)
            got = d.vote_all(lambda q, a: (i + visit) % len(a) + 1, timeout=WAIT + 60)
            with lock:
                seen.extend((name, q, a) for q, a, o, _ in got if o == "counted")
                moving_outcomes.extend(o for _, _, o, _ in got)
            d.quit()
        finally:
            d.close()


rnd = s.random
s.run_callers_beside(busy, mover, dropper, stop)
code, out = maint.run(tallymaint, s.data, "PACK")
f = checks.Failures()
f.check(code == 0, f"moving: the last PACK exit {code}: {out[-200:]!r}")
checks.whole_files(s.data, "TALLYBOX", f)
after, _ = records.read_booths(qst)
checks.sound_booths(after, f)
f.check(not any(b.deleted for b in after), "moving: a deleted question survived the last PACK")
kept = sorted(b.question for b in booths if b.question not in dropped)
f.check(sorted(b.question for b in after) == kept,
        f"moving: questions left {[b.question for b in after]}, dropped {dropped}")
checks.votes_where_seen(after, seen, f, "moving: ")
voters, _ = records.read_voters(usr)
checks.marks_where_seen(after, voters, [f"Moving caller {i}" for i in range(busy)], seen, f,
                        "moving: ")
for item in f.items:
    s.fail(item)
s.count("questions_dropped_while_voting", len(dropped))
s.count("moving_votes", len(seen))
s.count("moving_votes_refused", len(moving_outcomes) - moving_outcomes.count("counted"))
print("  moving outcomes:", {o: moving_outcomes.count(o) for o in set(moving_outcomes)})

s.count("busy_nodes", busy)
s.count("busy_votes", outcomes.count("counted"))
s.count("busy_votes_refused", len(outcomes) - outcomes.count("counted"))
print("  busy outcomes:", {o: outcomes.count(o) for o in set(outcomes)})
s.count("pack_runs_between_votes", runs["PACK"])
s.count("reset_runs_between_votes", runs["RESET"])
s.count("utility_refusals", runs["refused"])
s.finish()
