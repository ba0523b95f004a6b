#!/usr/bin/python3
"""A soak of a networked base: two systems on one machine (east and west,
each its own data directory, TALLYNET.CFG and key), exchanging through file
boxes that this scenario carries across. Door nodes vote on east's networked
base (-PNETVOTE) without pause, and now and then add a question, while
east's sysop runs PACK, RESET, RESTORE, tallyedit, tallynet import and
export and whole exchanges with west again and again, a quarter of the runs
killed at a random moment. West's callers voted once before; west only
imports and exports.

After a last PACK and four quiet rounds of exchange:
- no question text sits on two booth records of either system;
- both systems' tallyresults show the same questions with the same counts;
- west's booth file still holds exactly its own callers' votes, and every
  count shown is west's plus what east's booth file holds;
- no vote is counted twice: the count east adds to an answer is at most the
  votes the doors saw counted on it since the start of the last RESET that
  ended (over the whole run when a RESTORE was started after that RESET, as
  RESTORE may bring back a backup taken before it);
- no vote is lost that was cast after the last disruption: east's count is
  at least the votes cast after the start of the last RESET or RESTORE and
  after the first tallynet run that ended after that RESTORE.

Not checked, and why (docs/network-protocol.md, where the design gives way):
- that a caller is marked, or counted, once per question: after a RESTORE
  the callers who voted after the backup are not marked and may vote again,
  their first votes coming back from the network as well; RESET lets every
  caller vote again by design. Each vote, not each caller, is counted once.
- that every vote cast is counted: a RESTORE takes back the votes that had
  not left, and votes between a RESTORE and tallynet's next run are taken
  for the backup's where as many had left since.
A difference of the totals that is the known defect KNOWN_STALE_PAST alone
is counted, not failed, unless --include-known. CTest runs 8 nodes for 20
seconds; the long form is 32 nodes for 10 minutes (--full, as
tests/reliability/run-full runs it); TALLY_SOAK_SECONDS sets another length."""
import glob
import json
import os
import re
import signal
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tally import checks, maint, programs, records  # noqa: E402
from tally.door import Door, door_env  # noqa: E402
from tally.editor import Editor  # noqa: E402
from tally.scenario import Scenario  # noqa: E402

s = Scenario("net_soak: a networked base under every program in a loop, some killed")
tallybox, tallymaint, tallyedit, tallynet, tallyresults = programs.require(
    "tallybox", "tallymaint", "tallyedit", "tallynet", "tallyresults")
nodes = 32 if s.full else 8
seconds = int(os.environ.get("TALLY_SOAK_SECONDS", 600 if s.full else 20))
BASE = "NETVOTE"
# A defect not mended yet. A side file begun afresh by a RESTORE takes as its
# past the whole state a link had sent in answer to the side file the same
# board had before (begun afresh by an earlier RESTORE, the file still on its
# way): an entry of this system's that left after that whole state was
# written (a vote cast on the earlier side file) is then never sent back, and
# this system never asks again, when it imports before its first export
# after the RESTORE. It shows the vote gone, the link keeps it:
# the systems disagree for good. The file does not say which incarnation of
# the receiver it answers, so the receiver cannot tell. Shown alone by
# BackupSide.DISABLED_AWholeStateAnsweringAnEarlierRestoreIsNotTakenAsThePast.
KNOWN_STALE_PAST = "a whole state answering an earlier incarnation taken as the past"
rnd = s.random
lock = threading.Lock()
runs, kills, codes = {}, {}, {}


class System:
    def __init__(self, name, address):
        self.name, self.address = name, address
        self.dir = os.path.join(s.work, name)
        self.data = os.path.join(self.dir, "data")
        self.inbound = os.path.join(self.dir, "inbound")
        self.box = os.path.join(self.dir, "box")
        for d in (self.data, self.inbound, self.box):
            os.makedirs(d)
        self.qst = os.path.join(self.data, BASE + ".QST")
        self.env = door_env(self.data)
        self.nodes = 0
        with open(os.path.join(self.data, "Tallybox.CFG"), "w") as f:
            f.write("ViewUnanswered Yes\r\nAllowAdd Yes\r\nSysopName The Sysop\r\n")

    def write_config(self, other, members=""):
        with open(os.path.join(self.data, "TALLYNET.CFG"), "w") as f:
            f.write(f"; {self.name}\nNetwork chaospolls\nAddress {self.address}\nBase {BASE}\n"
                    f"Inbound {self.inbound}\nLink {other.address} filebox {self.box}\n"
                    + members)

    def tallynet(self, command, kill_after=None):
        """The exit code, or "killed"."""
        p = subprocess.Popen([tallynet, command, f"-D{self.data}"], cwd=self.dir,
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT)
        if kill_after is not None:
            time.sleep(kill_after)
            if p.poll() is None:
                p.send_signal(signal.SIGKILL)
                p.wait(30)
                if p.returncode == -signal.SIGKILL:
                    return "killed"
        out, _ = p.communicate(timeout=120)
        key = f"{self.name}_{command}_exit_{p.returncode}"
        with lock:
            codes[key] = codes.get(key, 0) + 1
        # Refused or postponed (5) is logged and counted; a held board (3)
        # waits for the next run.
        if p.returncode not in (0, 3, 5):
            s.fail(f"{self.name}: tallynet {command} ended {p.returncode}: {out[-400:]!r}")
        return p.returncode

    def door(self, caller):
        self.nodes += 1
        return Door(tallybox, self.dir, self.nodes, caller, self.data, args=(f"-P{BASE}",),
                    env=self.env)

    def held(self):
        """{question: {system: (version, votes)}} of the side file, as status lists it."""
        p = subprocess.run([tallynet, "status", f"-D{self.data}"], capture_output=True,
                           text=True, timeout=60)
        held, question = {}, None
        for line in p.stdout.splitlines():
            m = re.match(r"  \S+#\S+ (.*)$", line)
            if m:
                question = held.setdefault(m.group(1), {})
                continue
            m = re.match(r"      (\S+)\s+version (\d+), (\d+) votes", line)
            if m and question is not None:
                question[m.group(1)] = (int(m.group(2)), int(m.group(3)))
        return held

    def shown(self):
        """{question: [votes per answer]} as tallyresults writes it."""
        out = os.path.join(self.dir, "results")
        os.makedirs(out, exist_ok=True)
        p = subprocess.run([tallyresults, f"--data={self.data}", f"--out={out}",
                            "--formats=json", "--wait=20", BASE], capture_output=True, text=True,
                           timeout=60)
        if p.returncode != 0:
            s.fail(f"{self.name}: tallyresults ended {p.returncode}: {p.stdout[-300:]!r}")
            return {}
        with open(os.path.join(out, BASE + ".json"), encoding="utf-8") as f:
            page = json.load(f)
        return {q["question"]: [a["votes"] for a in q["answers"]] for q in page["questions"]}


def carry(src, dst):
    """What the mailer does: the finished files of src's box into dst's inbound."""
    for name in sorted(os.listdir(src.box)):
        if not name.startswith("."):
            os.rename(os.path.join(src.box, name), os.path.join(dst.inbound, name))


east = System("east", "2:1/1@testnet")
west = System("west", "2:1/2@testnet")


def quiet_round():
    east.tallynet("import")
    east.tallynet("export")
    carry(east, west)
    west.tallynet("import")
    west.tallynet("export")
    carry(west, east)
    east.tallynet("import")


# --- set-up: keys, configurations, first questions, the first rounds ---------------
members = ""
for me, other in ((east, west), (west, east)):
    me.write_config(other)
    p = subprocess.run([tallynet, "keygen", f"-D{me.data}"], capture_output=True, text=True,
                       timeout=60)
    if p.returncode != 0:
        s.fail(f"{me.name}: keygen ended {p.returncode}: {p.stderr}")
    members += p.stdout
for me, other in ((east, west), (west, east)):
    me.write_config(other, members)
answers = ["Yes", "No", "Maybe"]
records.write_booths(east.qst, [records.Booth(f"East asks {q:02d}?", answers)
                                for q in range(12)])
records.write_booths(west.qst, [records.Booth(f"West asks {q:02d}?", answers)
                                for q in range(8)])
# The first exchange only introduces the two systems.
for _ in range(3):
    quiet_round()
start_questions = sorted(b.question for b in records.read_booths(east.qst)[0])
if sorted(b.question for b in records.read_booths(west.qst)[0]) != start_questions or \
        len(start_questions) != 20:
    s.fail(f"after three rounds east holds {start_questions}, west "
           f"{sorted(b.question for b in records.read_booths(west.qst)[0])}")
    s.finish()

# West's own callers vote once: their counts must stay as they are.
west_votes = {}  # (question, answer text) -> votes
for n in range(2):
    d = west.door(f"West caller {n}")
    try:
        d.enter(timeout=60)
        for q, a, outcome, _ in d.vote_all(lambda q, a: n % len(a) + 1, timeout=60):
            if outcome == "counted":
                west_votes[(q, a)] = west_votes.get((q, a), 0) + 1
            else:
                s.fail(f"west caller {n}: {outcome} on {q!r}")
        d.quit()
    finally:
        d.close()
quiet_round()

# --- the chaos on east -------------------------------------------------------------
stop = threading.Event()
deadline = time.monotonic() + seconds
votes = []  # (time the answer was sent, time it was seen counted, question, answer text)
added = []  # questions callers saved
events = []  # (time started, time ended, job, outcome)


def note(table, key):
    with lock:
        table[key] = table.get(key, 0) + 1


def run_editor(kill_after=None):
    e = Editor(tallyedit, east.data, east.qst)
    try:
        if kill_after is not None:
            time.sleep(kill_after)
            e.kill()
            return "killed"
        e.wait_browsing(timeout=40)
        return e.leave(timeout=30)
    finally:
        e.close()


def exchange(killed, delay):
    """A whole exchange; east's side of it killed when `killed`."""
    first = east.tallynet("export", delay if killed else None)
    carry(east, west)
    west.tallynet("import")
    west.tallynet("export")
    carry(west, east)
    second = east.tallynet("import", delay if killed else None)
    return "killed" if "killed" in (first, second) else second


def sysop():
    while not stop.is_set() and time.monotonic() < deadline:
        job = rnd.choice(["PACK", "RESET", "RESTORE", "editor", "import", "export",
                          "exchange", "exchange"])
        killed = rnd.random() < 0.25
        # On a board this small every run takes a few milliseconds: the kill
        # lands anywhere in it, or after it.
        delay = rnd.uniform(0.0002, 0.015)
        began = time.monotonic()
        if job == "editor":
            outcome = run_editor(rnd.uniform(0.001, 0.2) if killed else None)
        elif job in ("import", "export"):
            outcome = east.tallynet(job, delay if killed else None)
        elif job == "exchange":
            outcome = exchange(killed, delay)
        elif killed:
            outcome = "killed" if maint.run_killed(tallymaint, east.data, delay, job, BASE) \
                else "ended"
        else:
            code, out = maint.run(tallymaint, east.data, job, BASE)
            outcome = code
            # Held (1, 2), no backup yet (RESTORE 5): fine.
            if code not in (0, 1, 2, 5) and not (job == "RESET" and code == 9):
                s.fail(f"{job} ended with {code} on a busy networked board: {out[-300:]!r}")
        with lock:
            events.append((began, time.monotonic(), job, outcome))
        note(runs, job)
        if outcome == "killed":
            note(kills, job)
        time.sleep(rnd.uniform(0, 0.2))


def caller(i):
    visit = 0
    sent = [0.0]

    def choose(q, a):
        sent[0] = time.monotonic()
        return (i + visit) % len(a) + 1

    def seen(q, a, outcome):
        if outcome == "counted":
            with lock:
                votes.append((sent[0], time.monotonic(), q, a))

    while time.monotonic() < deadline:
        visit += 1
        d = Door(tallybox, east.dir, 100 + i, f"Net caller {i:02d}-{visit % 7}", east.data,
                 args=(f"-P{BASE}",), env=east.env)
        try:
            d.enter(timeout=90)
            d.vote_all(choose, timeout=90, on_vote=seen)
            # A few: beyond 100 of one member's questions the other board
            # keeps the rest waiting, by design.
            if visit % 9 == i % 9 and len(added) < 24:
                text = f"Asked by caller {i:02d} on visit {visit}?"
                if d.add_question(text, ["Agree", "Disagree"], timeout=90) == "saved":
                    with lock:
                        added.append(text)
            d.quit()
        finally:
            d.close()


s.run_callers_beside(nodes, caller, sysop, stop)

# --- quiet: a PACK settles what the last kill left, then four rounds ---------------
code, out = maint.run(tallymaint, east.data, "PACK", BASE)
f = checks.Failures()
f.check(code == 0, f"the last PACK exit {code}: {out[-300:]!r}")
for _ in range(4):
    quiet_round()

for system in (east, west):
    checks.whole_files(system.data, BASE, f)
    booths, _ = records.read_booths(system.qst)
    checks.sound_booths(booths, f)
    texts = [b.question for b in booths]
    for text in sorted(set(texts)):
        f.check(texts.count(text) == 1,
                f"{system.name}: {text!r} on {texts.count(text)} booth records")
    for pattern in ("*.bad", ".*"):
        left = glob.glob(os.path.join(system.inbound, pattern))
        f.check(not left, f"{system.name}: {left} left in the inbound")
    for pattern in (".QNW", ".UTM", ".TMP", ".K*"):
        left = glob.glob(os.path.join(system.data, BASE + pattern))
        f.check(not left, f"{system.name}: {left} left beside the pair")

shown_east, shown_west = east.shown(), west.shown()
differ = sorted(q for q in set(shown_east) | set(shown_west)
                if shown_east.get(q) != shown_west.get(q))
# The known fault (see KNOWN_STALE_PAST): west holds an entry of east's that
# east itself lacks, newer than any east holds; nothing else differs.
held_east, held_west = east.held(), west.held()
stale = [q for q in differ
         if held_west.get(q, {}).get(east.address, (0, 0))[0]
         > held_east.get(q, {}).get(east.address, (0, 0))[0]]
if stale and stale == differ and not s.known(KNOWN_STALE_PAST):
    s.count("known_stale_past", len(stale))
    print(f"  known fault {KNOWN_STALE_PAST}: east lacks its own newer entry of {stale}")
else:
    f.check(not differ, "the systems show different totals:\n" + "\n".join(
        f"  {q!r}: east {shown_east.get(q)} holding {held_east.get(q)}, west "
        f"{shown_west.get(q)} holding {held_west.get(q)}" for q in differ))
for q in start_questions:
    f.check(q in shown_east, f"{q!r} is gone from east")

east_booths = {b.question: b for b in records.read_booths(east.qst)[0]}
west_booths = {b.question: b for b in records.read_booths(west.qst)[0]}
for q, b in west_booths.items():
    want = [west_votes.get((q, a), 0) for a in b.answers]
    f.check(b.votes == want, f"west's own counts of {q!r} are {b.votes}, its callers cast {want}")

# The cuts for the vote bounds (see the docstring).
NEVER = float("-inf")
resets = [e for e in events if e[2] == "RESET" and e[3] == 0]
last_reset = resets[-1][0] if resets else NEVER
restored_after = any(e[2] == "RESTORE" and e[0] > last_reset for e in events)
upper_from = NEVER if restored_after else last_reset
lower_from = max([e[0] for e in events if e[2] in ("RESET", "RESTORE")] or [NEVER])
restores = [e[0] for e in events if e[2] == "RESTORE"]
if restores:
    noted = [e[1] for e in events if e[2] in ("import", "export", "exchange")
             and e[0] > restores[-1] and e[3] in (0, 5)]
    lower_from = max(lower_from, noted[0]) if noted else float("inf")
doubled = 0
held = low = high = 0
for q in sorted(shown_east):
    b = east_booths.get(q)
    if not f.check(b is not None, f"{q!r} is shown on east but has no booth record there"):
        continue
    for k, a in enumerate(b.answers):
        total = shown_east[q][k] if k < len(shown_east[q]) else None
        west_part = west_votes.get((q, a), 0)
        f.check(total == west_part + b.votes[k],
                f"east shows {total} on {q!r} {a!r}: west's {west_part} and east's own "
                f"{b.votes[k]} do not add up to it")
        most = sum(1 for _, done, vq, va in votes if vq == q and va == a and done > upper_from)
        least = sum(1 for sent, _, vq, va in votes if vq == q and va == a and sent > lower_from)
        held, low, high = held + b.votes[k], low + least, high + most
        if b.votes[k] > most:
            doubled += b.votes[k] - most
        f.check(b.votes[k] <= most, f"{q!r} {a!r}: east counts {b.votes[k]}, the doors saw "
                f"{most} counted since the last RESET: votes counted twice")
        f.check(b.votes[k] >= least, f"{q!r} {a!r}: east counts {b.votes[k]}, {least} were "
                f"cast after the last RESET or RESTORE and tallynet's run after it")
for text in added:
    late = [v for v in votes if v[2] == text and v[0] > lower_from]
    f.check(not late or text in shown_east, f"{text!r}, voted on after the last RESTORE, is gone")

for item in f.items:
    s.fail(item)
s.count("nodes", nodes)
s.count("seconds", seconds)
s.count("votes_counted", len(votes))
s.count("questions_added", len(added))
s.count("votes_counted_twice", doubled)
s.count("east_votes_held", held)
s.count("east_votes_at_least", low)
s.count("east_votes_at_most", high)
for job in sorted(runs):
    s.count(f"{job}_runs", runs[job])
    s.count(f"{job}_kills", kills.get(job, 0))
print("  runs:", runs, "kills:", kills)
print("  tallynet exits:", codes)
s.finish()
