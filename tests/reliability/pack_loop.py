#!/usr/bin/python3
"""PACK in a loop on a busy board: many door nodes vote without pause while
the sysop deletes questions and runs tallymaint PACK again and again, some
runs killed at a random moment, as a nightly event on a busy board would.

Every PACK ends with 0 (packed), 1 or 2 (a file held longer than it waits):
never with a board that needs the sysop. Afterwards every vote a caller saw
counted is on the question and answer the caller saw, whatever PACK moved
meanwhile; each caller's marks are at the positions of exactly those
questions; no question is offered to a caller twice; nothing is left of any
PACK."""
import os
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tally import checks, maint, programs, records  # noqa: E402
from tally.door import Door, door_env  # noqa: E402
from tally.holder import drop_question  # noqa: E402
from tally.scenario import Scenario  # noqa: E402

s = Scenario("pack loop: PACK again and again while nodes vote")
tallybox, tallymaint = programs.require("tallybox", "tallymaint")
nodes = 32 if s.full else 8
seconds = 60 if s.full else 8
questions = 150 if s.full else 40
env = door_env(s.data)
qst = os.path.join(s.data, "TALLYBOX.QST")
usr = os.path.join(s.data, "TALLYBOX.USR")

booths = [records.Booth(f"Looping question {q:03d}", ["Up", "Down", "Strange"])
          for q in range(questions)]
records.write_booths(qst, booths)
stop = threading.Event()
lock = threading.Lock()
dropped = []
exits = {}
kills = [0]
rnd = s.random


def drop_one():
    question = drop_question(qst, rnd.choice, min_live=questions // 3 + 1)
    if question is not None:
        with lock:
            dropped.append(question)


def sysop():
    runs = 0
    while not stop.is_set():
        runs += 1
        if runs % 3 == 0:
            drop_one()
        if runs % 5 == 0:
            if maint.run_killed(tallymaint, s.data, rnd.uniform(0.0005, 0.02), "PACK"):
                kills[0] += 1
            continue
        code, out = maint.run(tallymaint, s.data, "PACK")
        exits[code] = exits.get(code, 0) + 1
        if code not in (0, 1, 2):
            s.fail(f"PACK ended with {code} on a busy board: {out[-300:]!r}")


seen = []      # (caller, question, answer) the caller saw counted
outcomes = []
deadline = time.monotonic() + seconds


def caller(i):
    visit = 0
    while time.monotonic() < deadline:
        visit += 1
        name = f"Looping caller {i:02d}-{visit}"
        d = Door(tallybox, s.work, 100 + i, name, s.data, env=env)
        try:
            d.enter(timeout=90)
            got = d.vote_all(lambda q, a: (i + visit) % len(a) + 1, timeout=90)
            asked = [q for q, _, _, _ in got if q is not None]
            counted_twice = {q for q in asked if asked.count(q) > 1 and
                             sum(1 for q2, _, o, _ in got if q2 == q and o == "counted") > 1}
            if counted_twice:
                s.fail(f"{name} was counted twice on {sorted(counted_twice)}")
            with lock:
                seen.extend((name, q, a) for q, a, o, _ in got if o == "counted")
                outcomes.extend(o for _, _, o, _ in got)
            d.quit()
        finally:
            d.close()


s.run_callers_beside(nodes, caller, sysop, stop)

code, out = maint.run(tallymaint, s.data, "PACK")
f = checks.Failures()
f.check(code == 0, f"the last PACK exit {code}: {out[-300:]!r}")
checks.whole_files(s.data, "TALLYBOX", f)
for left in ("TALLYBOX.QNW", "TALLYBOX.UTM"):
    f.check(not os.path.exists(os.path.join(s.data, left)), f"{left} left after the last PACK")
after, _ = records.read_booths(qst)
checks.sound_booths(after, f)
f.check(not any(b.deleted for b in after), "a deleted question survived the last PACK")
f.check(sorted(b.question for b in after) ==
        sorted(b.question for b in booths if b.question not in dropped),
        f"questions left {len(after)}, dropped {len(dropped)}")
checks.votes_where_seen(after, seen, f)
voters, _ = records.read_voters(usr)
checks.marks_where_seen(after, voters, {who for who, _, _ in seen}, seen, f)
for item in f.items:
    s.fail(item)
s.count("nodes", nodes)
s.count("votes_counted", outcomes.count("counted"))
s.count("votes_listed_again", outcomes.count("listed again"))
s.count("votes_refused", len(outcomes) - outcomes.count("counted") - outcomes.count("listed again"))
s.count("pack_runs", sum(exits.values()))
s.count("pack_held", exits.get(1, 0) + exits.get(2, 0))
s.count("pack_kills", kills[0])
s.count("questions_dropped", len(dropped))
print("  PACK exits:", exits, "kills:", kills[0])
print("  vote outcomes:", {o: outcomes.count(o) for o in set(outcomes)})
s.finish()
