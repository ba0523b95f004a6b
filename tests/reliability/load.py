#!/usr/bin/python3
"""Load: many door nodes at once on one data directory, voting on the same
few questions, adding answers of their own and new questions at the same
moment. Afterwards every vote is counted where it was cast, every own answer
is in a slot of its own, every caller has one voter record with exactly the
marks of the questions voted on, no question beyond the 200th was appended,
and both files hold whole records."""
import os
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tally import checks, programs, records  # noqa: E402
from tally.door import Door  # noqa: E402
from tally.scenario import Scenario  # noqa: E402

s = Scenario("load: nodes voting, adding answers and questions at once")
tallybox = programs.require("tallybox")

nodes = 32 if s.full else 6
rounds = 3 if s.full else 1


def one_round(r):
    """One load round on a fresh data directory."""
    data = os.path.join(s.work, f"round{r}")
    os.makedirs(data)
    free_slots = 10 if s.full else 3  # room left for new questions under the 200 limit
    live = [
        records.Booth("Which colour do you like best?", ["Red", "Green", "Blue"], allow_add=0),
        records.Booth("Best editor for long messages?", ["QEdit", "Edit", "Brief"], allow_add=1),
        records.Booth("Required: how did you find us?", ["Friend", "List", "Ad"], allow_add=0,
                      mandatory=1),
        # One slot left: of all the callers adding an answer here, exactly one gets it.
        records.Booth("Almost full of answers", [f"Answer {k}" for k in range(1, 15)], allow_add=1),
    ]
    fill = records.MAX_BOOTHS - len(live) - free_slots
    fillers = [records.Booth(f"Old deleted question {k}", ["x", "y"], deleted=1, votes=[1, 2])
               for k in range(fill)]
    # Deleted records first, so that the new questions land at 190..199.
    booths = fillers[: fill // 2] + live[:2] + fillers[fill // 2:] + live[2:]
    records.write_booths(os.path.join(data, "TALLYBOX.QST"), booths)

    def caller_name(i):
        # The last caller's name differs from the first one's only in case.
        return "caller 01" if i == nodes - 1 and nodes > 2 else f"Caller {i + 1:02d}"

    lock = threading.Lock()
    votes = []      # (caller, question, answer text) of every vote the door counted
    refused = []    # (caller, question, outcome)
    added = {}      # caller -> outcome of adding a question

    def choose_for(i):
        def choose(question, answers):
            wants_own = "Almost full" in question or ("editor" in question and i % 3 == 0)
            if wants_own and len(answers) < records.MAX_ANSWERS:
                return ("A", f"Own of {caller_name(i)}"[:30])
            return (i % len(answers)) + 1
        return choose

    def body(i):
        name = caller_name(i)
        # The nodes come as BBS packages start doors: DOOR32.SYS on standard
        # I/O, a WildCat DOOR.SYS, or raw telnet on a socket.
        kind = i % 4
        d = Door(tallybox, s.work, i + 1, name, data, drop="doorsys" if kind == 2 else "door32",
                 line="socket" if kind == 3 else "pty")
        try:
            d.enter()

            def vote_round():
                for q, answer, outcome, own in d.vote_all(choose_for(i)):
                    with lock:
                        if outcome == "counted":
                            votes.append((name, q, answer, own))
                        else:
                            refused.append((name, q, outcome))

            def add():
                result = d.add_question(f"New question from {name}", ["Yes", "No"], allow_add=True)
                with lock:
                    added[name] = result

            if i % 2:
                add()
                vote_round()
            else:
                vote_round()
                add()
            # A second round picks up the questions other nodes added meanwhile.
            vote_round()
            status = d.quit()
            if status != 0:
                s.fail(f"{name}: errorlevel {status}")
        finally:
            d.close()

    s.run_callers(nodes, body)

    # --- the files ---------------------------------------------------------------
    f = checks.Failures()
    checks.whole_files(data, "TALLYBOX", f)
    booths_after, trailing = records.read_booths(os.path.join(data, "TALLYBOX.QST"))
    voters, vtrail = records.read_voters(os.path.join(data, "TALLYBOX.USR"))
    checks.sound_booths(booths_after, f)
    f.check(len(booths_after) == records.MAX_BOOTHS,
            f"{len(booths_after)} booth records, expected 200")

    saved = [n for n, r in added.items() if r == "saved"]
    f.check(len(saved) == min(free_slots, nodes),
            f"{len(saved)} questions saved, room for {free_slots}")
    f.check(all(r in ("saved", "limit") for r in added.values()),
            f"add outcomes {set(added.values())}")
    by_text = {}
    for n, b in enumerate(booths_after):
        if not b.deleted:
            f.check(b.question not in by_text, f"question {b.question!r} twice")
            by_text[b.question] = (n, b)
    for name in saved:
        f.check(f"New question from {name}" in by_text, f"saved question of {name} missing")
    for n, b in enumerate(booths_after[: len(booths)]):
        f.check(b.question == booths[n].question,
                f"record {n} changed its question to {b.question!r}")

    # Each counted vote is in the file, on the answer the caller picked.
    expected = {}
    for name, q, answer, own in votes:
        if q not in by_text:
            f.check(False, f"{name} voted on {q!r}, which is not in the file")
            continue
        n, b = by_text[q]
        if own:
            f.check(b.answers.count(answer) == 1,
                    f"own answer {answer!r} is in {b.answers.count(answer)} slots of {q!r}")
        expected[(q, answer)] = expected.get((q, answer), 0) + 1
    for q, (n, b) in by_text.items():
        for k, a in enumerate(b.answers):
            before = booths[n].votes[k] if n < len(booths) and k < len(booths[n].votes) else 0
            want = expected.get((q, a), 0) + before
            f.check(b.votes[k] == want,
                    f"{q!r} answer {a!r}: {b.votes[k]} votes, callers cast {want}")
    full_q = by_text["Almost full of answers"][1]
    f.check(full_q.answer_count == 15, f"almost-full question has {full_q.answer_count} answers")
    own_full = sum(1 for v in votes if v[1] == "Almost full of answers" and v[3])
    f.check(own_full == 1, f"{own_full} callers got the last answer slot (expected 1)")

    # One voter record per caller, with exactly the marks of the votes counted.
    index = checks.one_record_per_name(voters, f)
    f.check(vtrail == 0, f"voter file ends in {vtrail} stray bytes")
    for i in range(nodes):
        name = caller_name(i)
        if not f.check(name in index, f"no voter record for {name}"):
            continue
        marks = {n for n, m in enumerate(voters[index[name]].voted) if m}
        want = {by_text[q][0] for who, q, _, _ in votes if who == name and q in by_text}
        f.check(marks == want, f"{name}: marks {sorted(marks)}, voted on {sorted(want)}")
    f.check(len(voters) == nodes, f"{len(voters)} voter records for {nodes} callers")

    # Each node kept its own log, which ends with the votes of its call.
    for i in range(nodes):
        name = caller_name(i)
        path = os.path.join(data, f"TALLY{i + 1:03d}.LOG")
        if not f.check(os.path.exists(path), f"no log {os.path.basename(path)}"):
            continue
        log = open(path, "rb").read().decode("cp437")
        cast = sum(1 for who, *_ in votes if who == name)
        f.check(f"{name} entering door" in log,
                f"{os.path.basename(path)}: no entering line for {name}")
        f.check(log.count("entering door") == 1,
                f"{os.path.basename(path)}: shared by several calls")
        f.check(f"User has voted on {cast} question(s)" in log,
                f"{os.path.basename(path)}: no 'User has voted on {cast} question(s)'")
        f.check("Exiting door with errorlevel 0" in log, f"{os.path.basename(path)}: no exit line")

    s.count("door_calls", nodes)
    s.figures["load_nodes_at_once"] = nodes
    s.count("votes", len(votes))
    s.count("own_answers", sum(1 for v in votes if v[3]))
    s.count("questions_added", len(saved))
    s.count("adds_refused_at_200", sum(1 for r in added.values() if r == "limit"))
    s.count("slot_full_refusals", sum(1 for r in refused if r[2] == "full"))
    for item in f.items:
        s.fail(item)


for r in range(rounds):
    one_round(r)
s.finish()
