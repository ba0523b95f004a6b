#!/usr/bin/python3
"""A long soak of every program on one busy board: door nodes vote without
pause while the sysop's PACK, RESET and RESTORE, tallyedit, tallyresults and
tallymaint CHECK run again and again, some of each killed at a random moment
(not only at the seams the unit tests stop at).

After every run of a tool that replaces the pair, and at the end, the board
is whole; at the end every question's counter equals the number of callers
marked for it (the board is not networked), and nothing is left beside the
pair. Long form: 64 nodes for 10 minutes (tests/reliability/run-full only; the
CI does not run this scenario); TALLY_SOAK_SECONDS sets another length."""
import glob
import os
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tally import checks, maint, programs, records  # noqa: E402
from tally.door import Door, door_env  # noqa: E402
from tally.editor import Editor  # noqa: E402
from tally.scenario import Scenario  # noqa: E402

s = Scenario("soak: every program in a loop, some killed, while nodes vote")
tallybox, tallymaint, tallyedit, tallyresults = programs.require(
    "tallybox", "tallymaint", "tallyedit", "tallyresults")
nodes = 64 if s.full else 8
seconds = int(os.environ.get("TALLY_SOAK_SECONDS", 600 if s.full else 20))
questions = 40
env = door_env(s.data)
qst = os.path.join(s.data, "TALLYBOX.QST")
usr = os.path.join(s.data, "TALLYBOX.USR")
web = os.path.join(s.work, "web")
os.makedirs(web, exist_ok=True)

records.write_booths(qst, [records.Booth(f"Soak question {q:02d}", ["Yes", "No", "Maybe"])
                           for q in range(questions)])
stop = threading.Event()
lock = threading.Lock()
deadline = time.monotonic() + seconds
runs = {}
kills = {}
rnd = s.random


def tally(table, key):
    with lock:
        table[key] = table.get(key, 0) + 1


def results_cmd():
    return [tallyresults, f"--data={s.data}", f"--out={web}", "--formats=text,json", "--wait=20"]


def run_results(kill_after=None):
    p = subprocess.Popen(results_cmd(), cwd=s.work, stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if kill_after is not None:
        time.sleep(kill_after)
        if p.poll() is None:
            p.kill()
            p.wait(30)
            return "killed"
    _, err = p.communicate(timeout=60)
    if p.returncode not in (0, 1, 2, 3, 4):
        s.fail(f"tallyresults ended with {p.returncode}: {err[-300:]!r}")
    return p.returncode


def run_editor(kill_after=None):
    e = Editor(tallyedit, s.data, qst)
    try:
        if kill_after is not None:
            time.sleep(kill_after)
            e.kill()
            return "killed"
        e.wait_browsing(timeout=40)
        return e.leave(timeout=30)
    finally:
        e.close()


def sysop():
    # Stops at the deadline with the callers: after a RESET or RESTORE a
    # caller in the door has questions to vote on again, so a visit ends only
    # once the tools do.
    while not stop.is_set() and time.monotonic() < deadline:
        job = rnd.choice(["PACK", "RESET", "RESTORE", "CHECK", "results", "editor"])
        killed = rnd.random() < 0.25
        delay = rnd.uniform(0.0005, 0.05)
        if job == "results":
            outcome = run_results(delay if killed else None)
        elif job == "editor":
            outcome = run_editor(delay * 4 if killed else None)
        elif killed and job != "CHECK":
            outcome = "killed" if maint.run_killed(tallymaint, s.data, delay, job) else "ended"
        else:
            code, out = maint.run(tallymaint, s.data, job)
            outcome = code
            # Held (1, 2), no backup yet (RESTORE 5), findings (CHECK 1): fine.
            if code not in (0, 1, 2, 5) and not (job == "RESET" and code == 9):
                s.fail(f"{job} ended with {code} on a busy board: {out[-300:]!r}")
        tally(runs, job)
        if outcome == "killed":
            tally(kills, job)
        time.sleep(rnd.uniform(0, 0.2))


outcomes = []


def caller(i):
    visit = 0
    while time.monotonic() < deadline:
        visit += 1
        d = Door(tallybox, s.work, 100 + i, f"Soak caller {i:02d}-{visit % 7}", s.data, env=env)
        try:
            d.enter(timeout=90)
            got = d.vote_all(lambda q, a: (i + visit) % len(a) + 1, timeout=90)
            with lock:
                outcomes.extend(o for _, _, o, _ in got)
            d.quit()
        finally:
            d.close()


s.run_callers_beside(nodes, caller, sysop, stop)

# Whatever the last kill left is settled by the next program: a PACK.
code, out = maint.run(tallymaint, s.data, "PACK")
f = checks.Failures()
f.check(code == 0, f"the last PACK exit {code}: {out[-300:]!r}")
checks.whole_files(s.data, "TALLYBOX", f)
for pattern in ("TALLYBOX.QNW", "TALLYBOX.UTM", "TALLYBOX.TMP", "TALLYBOX.K*"):
    left = glob.glob(os.path.join(s.data, pattern))
    f.check(not left, f"{left} left beside the pair")
# A backup being written when its run was killed waits for the next run
# that keeps a backup, which throws it away: counted, not a failure.
s.count("backup_temp_left", len(glob.glob(os.path.join(s.data, "TALLYBOX.BTM"))))
after, _ = records.read_booths(qst)
checks.sound_booths(after, f)
voters, _ = records.read_voters(usr) if os.path.exists(usr) else ([], None)
for n, booth in enumerate(after):
    marks = sum(1 for v in voters if v.voted[n])
    f.check(booth.total_votes == marks,
            f"{booth.question!r} counts {booth.total_votes} but {marks} caller(s) are marked")
code, out = maint.run(tallymaint, s.data, "CHECK")
f.check(code == 0, f"CHECK at the end: {code}: {out[-500:]!r}")
for item in f.items:
    s.fail(item)
s.count("nodes", nodes)
s.count("seconds", seconds)
s.count("votes_counted", outcomes.count("counted"))
s.count("votes_not_counted", len(outcomes) - outcomes.count("counted"))
for job in sorted(runs):
    s.count(f"{job}_runs", runs[job])
    s.count(f"{job}_kills", kills.get(job, 0))
print("  runs:", runs, "kills:", kills)
print("  vote outcomes:", {o: outcomes.count(o) for o in set(outcomes)})
s.finish()
