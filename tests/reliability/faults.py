#!/usr/bin/python3
"""Faults: door nodes killed with SIGKILL at random moments of many votes, and
tallymaint PACK killed at random moments.

Doors: the files stay whole; every vote a caller saw counted is in the file;
every mark in the voter file has its vote counted; a question may carry more
votes than marks only by votes whose mark the kill cut off; no caller who was
registered is ever lost. PACK: after every kill the booth file or its .QNW
copy holds every record, and the next PACK ends with the booth file packed
and every caller's marks moved exactly once."""
import os
import shutil
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tally import checks, maint, programs, records  # noqa: E402
from tally.door import Door, door_env  # noqa: E402
from tally.scenario import Scenario  # noqa: E402
from tally.terminal import Exited  # noqa: E402

s = Scenario("faults: SIGKILL of door nodes and of PACK")
tallybox, tallymaint = programs.require("tallybox", "tallymaint")
rnd = s.random

# --- doors killed while voting ---------------------------------------------------
questions = 25 if s.full else 8
callers = 40 if s.full else 8
at_once = 8 if s.full else 4
booths = [records.Booth(f"Killing question {q:02d}", ["One", "Two", "Three"], allow_add=q % 2)
          for q in range(questions)]
door_data = os.path.join(s.data, "doors")
os.makedirs(door_data)
records.write_booths(os.path.join(door_data, "TALLYBOX.QST"), booths)

lock = threading.Lock()
pending = list(range(callers))   # callers who still have questions to vote on
confirmed = []                   # (caller, question) the caller saw counted
inflight_kills = 0               # kills after an answer was sent, before it was confirmed
kills = sessions = 0
registered = set()
env = door_env(door_data, {"TALLY_OPEN_WAIT": "5"})


def session(slot):
    global inflight_kills, kills, sessions
    while True:
        with lock:
            if not pending:
                return
            c = pending.pop(rnd.randrange(len(pending)))
            sessions += 1
            kill_after = rnd.uniform(0.0, 0.3) if rnd.random() < 0.7 else None
        name = f"Victim {c:02d}"
        d = Door(tallybox, s.work, 100 + slot, name, door_data, env=env)
        timer = None
        state = {"sent": False}
        if kill_after is not None:
            timer = threading.Timer(kill_after, d.kill)
            timer.start()
        finished = False
        try:
            d.enter()
            with lock:
                registered.add(name)

            def choose(q, answers):
                state["sent"] = True
                return ("A", f"Mine {c}") if "1" in q[-1] and c % 5 == 0 and len(answers) < 15 \
                    else (c % len(answers)) + 1

            def on_vote(q, text, outcome):
                state["sent"] = False
                if outcome == "counted":
                    with lock:
                        confirmed.append((name, q))

            d.vote_all(choose, on_vote=on_vote)
            finished = d.quit() == 0
        except Exited:
            pass
        finally:
            if timer:
                timer.cancel()
            d.close()
        was_killed = d.proc.returncode == -9
        with lock:
            if was_killed:
                kills += 1
                if state["sent"]:
                    inflight_kills += 1
            if not finished:
                pending.append(c)  # calls again later


s.run_callers(at_once, session)

f = checks.Failures()
checks.whole_files(door_data, "TALLYBOX", f)
after, _ = records.read_booths(os.path.join(door_data, "TALLYBOX.QST"))
voters, _ = records.read_voters(os.path.join(door_data, "TALLYBOX.USR"))
checks.sound_booths(after, f)
f.check(len(after) == questions, f"{len(after)} booth records, expected {questions}")
index = checks.one_record_per_name(voters, f)
for name in registered:
    f.check(name in index, f"registered caller {name} lost from the voter file")
excess = 0
for b, old in zip(after, booths):
    # Every record whole: only counts and callers' own answers may be new.
    f.check((b.question, b.answers[:3], b.creator, b.created, b.allow_add, b.mandatory, b.deleted)
            == (old.question, old.answers, old.creator, old.created, old.allow_add, old.mandatory,
                old.deleted), f"{old.question}: record changed beyond its counts: {b}")
    f.check(all(a.startswith("Mine ") for a in b.answers[3:]),
            f"{old.question}: answers {b.answers}")
for n, b in enumerate(after):
    marks = sum(1 for v in voters if v.voted[n])
    seen = sum(1 for _, q in confirmed if q == b.question)
    f.check(b.total_votes >= marks, f"{b.question}: {marks} marks but {b.total_votes} votes")
    f.check(b.total_votes >= seen,
            f"{b.question}: callers saw {seen} counted, file has {b.total_votes}")
    excess += b.total_votes - marks
    f.check(marks == callers,
            f"{b.question}: {marks} marks after every caller finished, expected {callers}")
f.check(excess <= inflight_kills,
        f"{excess} votes without a mark, but only {inflight_kills} kills came between answer "
        "and results")
for v in voters:
    f.check(all(m in (0, 1) for m in v.voted), f"{v.name}: marks other than 0 and 1")
    f.check(not any(v.voted[questions:]), f"{v.name}: marks beyond the last question")
s.count("door_sessions", sessions)
s.count("door_kills", kills)
s.count("door_kills_mid_vote", inflight_kills)
s.count("votes", sum(b.total_votes for b in after))
s.figures["door_nodes_at_once"] = at_once
for item in f.items:
    s.fail("doors: " + item)

# --- doors killed while adding questions -------------------------------------------------
# Each append is one whole record or nothing: a kill leaves no piece of one,
# and every question in the file is one that a caller typed in full.
add_data = os.path.join(s.data, "adds")
os.makedirs(add_data)
records.write_booths(os.path.join(add_data, "TALLYBOX.QST"), booths[:3])
add_sessions = 40 if s.full else 10
typed = set()
add_kills = 0


def adder(slot):
    global add_kills
    for k in range(add_sessions // at_once):
        name = f"Adder {slot}-{k}"
        d = Door(tallybox, s.work, 200 + slot, name, add_data, env=door_env(add_data))
        timer = threading.Timer(rnd.uniform(0.0, 0.12), d.kill)
        timer.start()
        try:
            d.enter()
            for q in range(3):
                question = f"Added by {name} number {q}"
                with lock:
                    typed.add(question)
                d.add_question(question, [f"Answer {a}" for a in range(q + 1)])
            d.quit()
        except Exception:
            pass  # killed somewhere in the call
        finally:
            timer.cancel()
            d.close()
        if d.proc.returncode == -9:
            with lock:
                add_kills += 1


s.run_callers(at_once, adder)
f = checks.Failures()
checks.whole_files(add_data, "TALLYBOX", f)
added, trailing = records.read_booths(os.path.join(add_data, "TALLYBOX.QST"))
checks.sound_booths(added, f)
f.check([b.question for b in added[:3]] == [b.question for b in booths[:3]],
        "adds: the first records changed")
texts = [b.question for b in added[3:]]
f.check(len(texts) == len(set(texts)), "adds: a question appended twice")
for b in added[3:]:
    n = int(b.question.rsplit(" ", 1)[1]) if b.question in typed else -1
    f.check(b.question in typed and b.answers == [f"Answer {a}" for a in range(n + 1)],
            f"adds: record {b.question!r} {b.answers} is not a question a caller typed")
for item in f.items:
    s.fail(item)
s.count("add_kills", add_kills)
s.count("questions_added_between_kills", len(texts))

# --- PACK killed at random moments -------------------------------------------------
pack_data = os.path.join(s.data, "pack")
rounds = 100 if s.full else 12
voter_count = 30000 if s.full else 3000
deleted = sorted(rnd.sample(range(200), 60))
pack_booths = [records.Booth(f"Pack question {n:03d}", ["Yes", "No"], votes=[n % 7, n % 3],
                             deleted=1 if n in deleted else 0) for n in range(200)]
kept = [b for b in pack_booths if not b.deleted]
pack_voters = []
for i in range(voter_count):
    marks = [0] * 200
    for n in range(i % 200, 200, 17):
        marks[n] = 1
    pack_voters.append(records.Voter(f"Voter {i:05d}", marks))


def renumbered(marks):
    out = [m for n, m in enumerate(marks) if n not in deleted]
    return out + [0] * (200 - len(out))


want_voters = [renumbered(v.voted) for v in pack_voters]
want_qst = b"".join(b.encode() for b in kept)
old_qst = b"".join(b.encode() for b in pack_booths)
old_usr = b"".join(v.encode() for v in pack_voters)


def fresh_pack_dir():
    shutil.rmtree(pack_data, ignore_errors=True)
    os.makedirs(pack_data)
    open(os.path.join(pack_data, "TALLYBOX.QST"), "wb").write(old_qst)
    open(os.path.join(pack_data, "TALLYBOX.USR"), "wb").write(old_usr)


def read(name):
    try:
        return open(os.path.join(pack_data, name), "rb").read()
    except FileNotFoundError:
        return None


fresh_pack_dir()
t0 = time.monotonic()
code, out = maint.run(tallymaint, pack_data, "PACK")
duration = time.monotonic() - t0
if code != 0 or read("TALLYBOX.QST") != want_qst:
    s.fail(f"an undisturbed PACK failed (exit {code}): {out[-300:]!r}")
pack_kills = recovered = 0
bad_after_kill = bad_after_recovery = 0
for r in range(rounds):
    fresh_pack_dir()
    # Every other kill aims at the first few milliseconds, where the booth
    # file is renamed and copied; the rest fall mostly among the voter records.
    delay = rnd.uniform(0, 0.006) if r % 2 else rnd.uniform(0, duration)
    if not maint.run_killed(tallymaint, pack_data, delay, "PACK"):
        continue
    pack_kills += 1
    qst, tmp = read("TALLYBOX.QST"), read("TALLYBOX.QNW")
    if tmp == old_qst:
        s.count("pack_kills_with_tmp_copy")
    elif qst == old_qst:
        s.count("pack_kills_before_rename")
    elif qst == want_qst:
        s.count("pack_kills_after_booths_packed")
    safe = qst in (old_qst, want_qst) or tmp == old_qst
    if not safe:
        bad_after_kill += 1
        s.fail(f"PACK round {r}: after the kill neither TALLYBOX.QST "
               f"({None if qst is None else len(qst)} bytes) nor TALLYBOX.QNW "
               f"({None if tmp is None else len(tmp)} bytes) holds every record")
        continue
    code, out = maint.run(tallymaint, pack_data, "PACK")
    qst, tmp = read("TALLYBOX.QST"), read("TALLYBOX.QNW")
    usr, _ = records.read_voters(os.path.join(pack_data, "TALLYBOX.USR"))
    wrong = sum(1 for v, want in zip(usr, want_voters) if v.voted != want)
    ok = qst == want_qst and tmp is None and len(usr) == voter_count and wrong == 0
    if ok:
        recovered += 1
    else:
        bad_after_recovery += 1
        if bad_after_recovery <= 3:
            s.fail(f"PACK round {r}: the next PACK (exit {code}) left the booth file "
                   f"{'packed' if qst == want_qst else 'NOT packed'}, "
                   f".QNW {'gone' if tmp is None else 'left'}, "
                   f"{wrong} of {len(usr)} callers with wrong marks")
if bad_after_recovery > 3:
    s.fail(f"... {bad_after_recovery} PACK kills in all were not recovered")
s.count("pack_kills", pack_kills)
s.count("pack_kills_recovered", recovered)
s.count("pack_voter_records", voter_count)
s.finish()
