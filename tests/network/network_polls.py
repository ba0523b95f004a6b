#!/usr/bin/python3
"""Network polls end to end: two leaf systems (east, west) and a hub, each
with its own data directory and its own binkd on 127.0.0.1, the files
carried by real binkd sessions (east through file boxes, west through a
Binkley-style outbound with .flo files). Callers vote through the real door
on every system; after export, poll and import every system's door shows the
same totals. Then the faults: a file delivered twice, a file lost (healed by
the next round), versions out of order, a flipped byte, a file binkd renamed
on a name collision (.1), a forged entry from a link, and imports while
doors vote. Every exported byte is searched for every voter's name."""
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "reliability"))
sys.path.insert(0, HERE)
import exchange  # noqa: E402
from tally import programs, records  # noqa: E402
from tally.door import CHOOSER_PROMPT, ENTER_PROMPT, MENU_PROMPT, NOBODY_VOTED, Door, door_env  # noqa: E402

tallybox, tallynet, tallyresults = programs.require("tallybox", "tallynet", "tallyresults")
BINKD = shutil.which("binkd") or ("/usr/sbin/binkd" if os.access("/usr/sbin/binkd", os.X_OK) else None)
if not BINKD:
    print("SKIPPED: no binkd (Debian package binkd)")
    sys.exit(programs.SKIP)

WORK = tempfile.mkdtemp(prefix="tally-net-")
BASE = "NETVOTE"
failures = []
servers = []
exported = []  # every exchange file a system placed for the mailer, as bytes
placed = {}  # path -> bytes of every exchange file seen placed, once each
round_bytes = []  # bytes placed for the mailer in each round_trip
voters = set()  # names of callers who voted and created nothing


def check(ok, text):
    if not ok:
        failures.append(text)
        print("FAIL:", text)
        sys.stdout.flush()


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class System:
    def __init__(self, name, address, password):
        self.name, self.address, self.password = name, address, password
        self.dir = os.path.join(WORK, name)
        self.data = os.path.join(self.dir, "data")
        self.inbound = os.path.join(self.dir, "inbound")
        self.outb = os.path.join(self.dir, "outb")
        self.boxes = os.path.join(self.dir, "boxes")
        for d in (self.data, self.inbound, self.outb, self.boxes):
            os.makedirs(d)
        self.port = free_port()
        self.links = []  # (System, "filebox" | "outbound")
        self.sent = {}  # other system's name -> [(name, bytes)] placed for it
        self.nodes = 0
        with open(os.path.join(self.data, "Tallybox.CFG"), "w") as f:
            f.write("ViewUnanswered Yes\r\nAllowAdd Yes\r\nSysopName The Sysop\r\n")

    def box(self, other):
        return os.path.join(self.boxes, other.name)

    def write_config(self, members=""):
        lines = [f"; {self.name}", "Network testpolls", f"Address {self.address}", f"Base {BASE}",
                 f"Inbound {self.inbound}"]
        for other, kind in self.links:
            where = self.box(other) if kind == "filebox" else self.outb
            lines.append(f"Link {other.address} {kind} {where}")
        with open(os.path.join(self.data, "TALLYNET.CFG"), "w") as f:
            f.write("\n".join(lines) + "\n" + members)

    def write_binkd(self):
        lines = [f"domain testnet {self.outb} 2", f"address {self.address}", f'sysname "{self.name}"',
                 'sysop "Test"', 'location "Here"', "nodeinfo 115200,TCP,BINKP",
                 f"iport {self.port}", "bindaddr 127.0.0.1", f"log {self.dir}/binkd.log",
                 "loglevel 4", "conlog 0", "percents", "timeout 20s", "try 0", "hold 0",
                 f"inbound {self.inbound}", f"inbound-nonsecure {self.dir}/insecure",
                 f"temp-inbound {self.dir}/partial", "kill-dup-partial-files"]
        os.makedirs(f"{self.dir}/insecure", exist_ok=True)
        os.makedirs(f"{self.dir}/partial", exist_ok=True)
        for other, kind in self.links:
            host = f"127.0.0.1:{other.port}"
            password = self.password if self.name != "hub" else other.password
            box = f" - {self.box(other)}" if kind == "filebox" else ""
            if kind == "filebox":
                os.makedirs(self.box(other), exist_ok=True)
            lines.append(f"node {other.address} {host} {password}{box}")
        self.binkd_cfg = os.path.join(self.dir, "binkd.cfg")
        with open(self.binkd_cfg, "w") as f:
            f.write("\n".join(lines) + "\n")

    def tallynet(self, command, expect=0):
        p = subprocess.run([tallynet, command, f"-D{self.data}"], capture_output=True, text=True,
                           timeout=60)
        if expect is not None:
            check(p.returncode == expect,
                  f"{self.name}: tallynet {command} ended {p.returncode}, not {expect}: {p.stderr}")
        return p

    def export(self, expect=0):
        """Exports; returns the bytes of the files placed by this export."""
        self.tallynet("export", expect)
        new = 0
        for other, kind in self.links:
            where = self.box(other) if kind == "filebox" else os.path.join(self.outb, "tallynet")
            if os.path.isdir(where):
                for name in sorted(os.listdir(where)):
                    data = open(os.path.join(where, name), "rb").read()
                    exported.append(data)
                    path = os.path.join(where, name)
                    if placed.get(path) != data:
                        placed[path] = data
                        new += len(data)
                        self.sent.setdefault(other.name, []).append((name, data))
        return new

    def import_(self, expect=0):
        return self.tallynet("import", expect)

    def poll(self, hub):
        """One binkd session with the hub: sends what waits, takes what waits."""
        p = subprocess.run([BINKD, "-p", "-P", hub.address, self.binkd_cfg], capture_output=True,
                           text=True, timeout=60)
        check(p.returncode == 0, f"{self.name}: binkd poll ended {p.returncode}: {p.stderr[-500:]}")

    def door(self, caller, *switches):
        self.nodes += 1
        return Door(tallybox, self.dir, self.nodes, caller, self.data,
                    args=(f"-P{BASE}", *switches), env=door_env(self.data))

    def vote(self, caller, pick):
        """The caller votes on every question not voted on yet: pick(question,
        answers) gives an answer number."""
        d = self.door(caller)
        try:
            d.enter()
            done = d.vote_all(lambda q, a: pick(q, a))
            check(d.quit() == 0, f"{self.name}: {caller}'s door did not end cleanly")
        finally:
            d.close()
        voters.add(caller)
        return done

    def totals(self):
        """{question: [(answer, votes), ...]} as R shows it to a new caller."""
        d = self.door(f"Reader {self.name.title()}")
        seen = {}
        try:
            d.enter()
            d.send("R")
            d.expect(CHOOSER_PROMPT)
            d.drain(0.1)
            listed = [m.groups() for m in (re.match(r"\s*([0-9A-Z])\. (.*?)\s*$", row) for row in d.rows()) if m]
            for key, question in listed:
                d.send(key)
                i = d.expect(["Press Enter", NOBODY_VOTED])
                d.drain(0.1)
                rows = []
                for row in d.rows():
                    m = re.match(r"\s*║ (.{30})  (\d+)\s+(\d+)%", row)
                    if m:
                        rows.append((m.group(1).strip(), int(m.group(2))))
                seen[question] = rows if i == 0 else []
                d.send("\r")
                d.expect(CHOOSER_PROMPT)
                d.drain(0.1)
            d.send("Q")
            d.expect(MENU_PROMPT)
            d.quit()
        finally:
            d.close()
        return seen

    def start_binkd(self):
        log = open(os.path.join(self.dir, "binkd-server.out"), "wb")
        p = subprocess.Popen([BINKD, "-s", self.binkd_cfg], stdout=log, stderr=log,
                             start_new_session=True)
        servers.append(p)
        return p


def wait_for_port(port, seconds=10):
    end = time.time() + seconds
    while time.time() < end:
        try:
            socket.create_connection(("127.0.0.1", port), 0.2).close()
            return True
        except OSError:
            time.sleep(0.05)
    return False


hub = System("hub", "2:1/1@testnet", "-")
east = System("east", "2:1/2@testnet", "eastpass")
west = System("west", "2:1/3@testnet", "westpass")
hub.links = [(east, "filebox"), (west, "outbound")]
east.links = [(hub, "filebox")]
west.links = [(hub, "outbound")]
leaves = [east, west]
everyone = [hub, east, west]


def round_trip():
    """Leaves export and send to the hub; the hub imports, exports and the
    leaves fetch and import: afterwards every system holds every entry."""
    carried = 0
    for s in leaves:
        carried += s.export()
    for s in leaves:
        s.poll(hub)
    hub.import_()
    carried += hub.export()
    for s in leaves:
        s.poll(hub)
        s.import_()
    round_bytes.append(carried)


def exported_totals(system):
    """{question: [(answer, votes), ...]} as tallyresults writes it for the web."""
    out = os.path.join(system.dir, "results")
    os.makedirs(out, exist_ok=True)
    p = subprocess.run([tallyresults, f"--data={system.data}", f"--out={out}", "--formats=json",
                        BASE], capture_output=True, text=True, timeout=60)
    check(p.returncode == 0, f"{system.name}: tallyresults ended {p.returncode}: {p.stdout[-300:]}")
    with open(os.path.join(out, BASE + ".json"), encoding="utf-8") as f:
        page = json.load(f)
    return {q["question"]: [(a["answer"], a["votes"]) for a in q["answers"]]
            for q in page["questions"] if q["total_votes"] > 0}


def same_everywhere(title):
    seen = {s.name: s.totals() for s in everyone}
    first = seen["hub"]
    for s in everyone[1:]:
        check(seen[s.name] == first, f"{title}: {s.name} shows {seen[s.name]}, the hub {first}")
    for s in everyone:
        shown = {q: rows for q, rows in seen[s.name].items() if rows}
        check(exported_totals(s) == shown,
              f"{title}: {s.name}'s tallyresults shows {exported_totals(s)}, its door {shown}")
    return first


def chooser_key(d, question):
    """The key that picks `question` in the question chooser on screen."""
    for row in d.rows():
        m = re.match(r"\s*([0-9A-Z])\. (.*?)\s*$", row)
        if m and m.group(2) == question:
            return m.group(1)
    raise AssertionError(f"{question!r} not in the chooser: {d.rows()}")


def pick_first(q, answers):
    return 1


def pick_second(q, answers):
    return 2 if len(answers) > 1 else 1


started = time.time()
try:
    # --- set-up: configurations, keys, binkd ---------------------------------------
    members = ""
    for s in everyone:
        s.write_config()
        p = s.tallynet("keygen")
        members += p.stdout
        key = os.path.join(s.data, "TALLYNET.KEY")
        check(os.stat(key).st_mode & 0o777 == 0o600, f"{s.name}: key file mode not 0600")
        secret = open(key).read().split()[-1]
        check(secret not in p.stdout + p.stderr, f"{s.name}: keygen printed the secret key")
    check(members.count("Member ") == 3, f"keygen lines: {members!r}")
    for s in everyone:
        s.write_config(members)
        s.write_binkd()
    check(hub.tallynet("keygen", 6).returncode == 6, "keygen replaced a key file")
    for s in everyone:
        s.start_binkd()
    for s in everyone:
        check(wait_for_port(s.port), f"{s.name}: binkd does not listen")
    # Every side file is begun afresh and signs nothing until a link sent it
    # everything: the network's first round.
    round_trip()

    # --- questions on two systems, votes on all three -----------------------------
    records.write_booths(os.path.join(west.data, f"{BASE}.QST"),
                         [records.Booth("West asks: tea or coffee?", ["Tea", "Coffee", "Water"])])
    d = east.door("Edna Origin")
    d.enter()
    check(d.add_question("East asks: best editor?", ["vi", "emacs"], allow_add=True) == "saved",
          "east: the caller's question was not saved")
    d.quit()
    d.close()
    east.vote("Victor Voteeast", pick_first)
    west.vote("Wanda Votewest", pick_second)
    round_trip()
    for s, caller in ((hub, "Harold Hubvoter"), (east, "Esther Eastvoter"), (west, "Walter Westvoter")):
        done = s.vote(caller, pick_first)
        check(len(done) == 2, f"{s.name}: {caller} voted on {len(done)} questions, not both")
    round_trip()
    first = same_everywhere("after two rounds")
    check(first.get("East asks: best editor?") == [("vi", 4), ("emacs", 0)],
          f"east's question totals: {first.get('East asks: best editor?')}")
    check(first.get("West asks: tea or coffee?") == [("Tea", 3), ("Coffee", 1), ("Water", 0)],
          f"west's question totals: {first.get('West asks: tea or coffee?')}")
    converged = first

    # An own answer is offered on the question's origin only.
    def offers_own_answer(system, caller, question):
        d = system.door(caller)
        try:
            d.enter()
            d.send("V")
            d.expect(CHOOSER_PROMPT)
            d.drain(0.1)
            d.send(chooser_key(d, question))
            d.expect("Enter answer number")
            d.expect(":")
            d.drain(0.1)
            offered = "to add your own response" in "\n".join(d.rows())
            d.send("Q\r")
            d.expect(MENU_PROMPT)
            d.quit()
        finally:
            d.close()
        return offered

    check(offers_own_answer(east, "Olga Ownanswer", "East asks: best editor?"),
          "east does not offer an own answer on its own question")
    check(not offers_own_answer(west, "Wilma Ownanswer", "East asks: best editor?"),
          "west offers an own answer on a question of east")

    # --- faults ------------------------------------------------------------------
    # A file delivered twice: east sends its last file again.
    box = east.box(hub)
    name, again = east.sent["hub"][-1]
    with open(os.path.join(box, name), "wb") as f:
        f.write(again)
    east.poll(hub)
    hub.import_()
    with open(os.path.join(box, name), "wb") as f:
        f.write(again)
    east.poll(hub)
    hub.import_()
    check(hub.totals() == converged, "hub: a file delivered twice changed the totals")

    # A file binkd renames on a name collision (.1): the same name arrives
    # while the first still waits in the inbound.
    with open(os.path.join(box, name), "wb") as f:
        f.write(again)
    east.poll(hub)
    with open(os.path.join(box, name), "wb") as f:
        f.write(again)
    # A file of that name but another time: binkd takes it for another file.
    os.utime(os.path.join(box, name), (time.time() - 3600, time.time() - 3600))
    east.poll(hub)
    renamed = [n for n in os.listdir(hub.inbound) if n.endswith(".1")]
    check(renamed, f"binkd kept no .1 file: {os.listdir(hub.inbound)}")
    hub.import_()
    check(not [n for n in os.listdir(hub.inbound) if "tnx" in n],
          f"hub: exchange files left in the inbound: {os.listdir(hub.inbound)}")
    check(hub.totals() == converged, "hub: the .1 file changed the totals")

    # A file lost: east votes, its file vanishes before the poll. The hub's
    # next file tells east how far it received east's changes; east sends the
    # rest again and the loss heals.
    east.vote("Vera Lostfile", pick_second)
    east.export()
    for n in os.listdir(east.box(hub)):
        os.remove(os.path.join(east.box(hub), n))
    east.poll(hub)
    hub.import_()
    check(hub.totals().get("East asks: best editor?") == [("vi", 4), ("emacs", 0)],
          "hub: counted votes whose file was lost")
    hub.vote("Hugo Hubafter", pick_first)  # a change, so that the hub's next file goes out
    round_trip()
    round_trip()
    healed = same_everywhere("after the lost file")
    check(healed.get("East asks: best editor?") == [("vi", 5), ("emacs", 1)],
          f"the lost file was not healed: {healed.get('East asks: best editor?')}")

    # Versions out of order: an older file of west arrives after a newer one.
    west_spool = os.path.join(west.outb, "tallynet")
    west.vote("Olive Olderfile", pick_first)
    west.export()
    older = {n: open(os.path.join(west_spool, n), "rb").read() for n in os.listdir(west_spool)}
    west.vote("Vince Neworder", pick_first)
    round_trip()
    newer = same_everywhere("after the newer file")
    for n, data in older.items():
        with open(os.path.join(hub.inbound, n), "wb") as f:
            f.write(data)
    hub.import_()
    check(hub.totals() == newer, "hub: an older file took the place of a newer one")

    # A flipped byte: refused, the state unchanged, the file kept as .bad.
    n, data = east.sent["hub"][-1]
    data = bytearray(data)
    data[len(data) // 2] ^= 0x20
    with open(os.path.join(east.box(hub), n), "wb") as f:
        f.write(data)
    east.poll(hub)
    p = hub.import_(expect=5)
    check("bad checksum" in p.stderr, f"hub: flipped byte not reported: {p.stderr}")
    check([x for x in os.listdir(hub.inbound) if x.endswith(".bad")], "hub: no .bad file kept")
    check(hub.totals() == newer, "hub: a flipped byte changed the totals")

    # A forged entry from a link: the hub's file to east carries west's
    # counts raised by 100, checksum made right. Refused for the signatures:
    # the file's own (the hub's) and the entry's (west's).
    hub_box = hub.box(east)
    n, data = [(n, d) for n, d in hub.sent["east"]
               if any(e[0] == west.address and e[3] for e in exchange.entries(d))][-1]
    with open(os.path.join(hub_box, n), "wb") as f:
        f.write(exchange.forge_counts(data, west.address, 100))
    east.poll(hub)
    p = east.import_(expect=5)
    check("not signed by 2:1/1@testnet" in p.stderr, f"east: forged file not reported: {p.stderr}")
    check(east.totals() == newer, "east: a forged entry changed the totals")

    # Imports while doors vote on the hub: no vote is lost.
    def busy_voter(i):
        hub.vote(f"Busy Voter{i}", pick_second)

    before = records.read_booths(os.path.join(hub.data, f"{BASE}.QST"))[0]
    threads = [threading.Thread(target=busy_voter, args=(i,)) for i in range(3)]
    for t in threads:
        t.start()
    while any(t.is_alive() for t in threads):
        east.export()
        east.poll(hub)
        hub.import_()
    for t in threads:
        t.join()
    after = records.read_booths(os.path.join(hub.data, f"{BASE}.QST"))[0]
    gained = sum(b.total_votes for b in after) - sum(b.total_votes for b in before)
    check(gained == 6, f"hub: 3 callers voted on 2 questions while importing, {gained} votes counted")

    # Deletion: refused on a question of another system; on its origin it
    # reaches the others as a closing.
    def delete(system, caller, question):
        d = system.door(caller, "-DEL")
        try:
            d.enter()
            d.send("D")
            d.expect(CHOOSER_PROMPT)
            d.drain(0.1)
            d.send(chooser_key(d, question))
            i = d.expect(["Only the system it came from", "Are you sure"])
            if i == 0:
                d.acknowledge()
            else:
                d.send("Y")
            d.expect(MENU_PROMPT)
            d.quit()
        finally:
            d.close()
        return i == 1

    check(not delete(east, "Dora Deleter", "West asks: tea or coffee?"),
          "east deleted a question of west")
    check(delete(east, "Dora Deleter", "East asks: best editor?"), "east could not delete its own question")
    round_trip()
    for s in (hub, west):
        gone = [b.deleted for b in records.read_booths(os.path.join(s.data, f"{BASE}.QST"))[0]
                if b.question == "East asks: best editor?"]
        check(gone == [1], f"{s.name}: the closing of east's question did not arrive: {gone}")

    # West reinstalled: a fresh data directory with only its configuration
    # and key. Within two rounds it shows the totals again, its own question
    # back with its own votes, and no file name of before comes again.
    before_reinstall = same_everywhere("before west's reinstall")
    kept = {n: open(os.path.join(west.data, n), "rb").read()
            for n in ("TALLYNET.CFG", "TALLYNET.KEY", "Tallybox.CFG")}
    own_votes = [b.votes[:2] for b in records.read_booths(os.path.join(west.data, f"{BASE}.QST"))[0]
                 if b.question == "West asks: tea or coffee?"]
    shutil.rmtree(west.data)
    os.makedirs(west.data)
    for n, data in kept.items():
        with open(os.path.join(west.data, n), "wb") as f:
            f.write(data)
    os.chmod(os.path.join(west.data, "TALLYNET.KEY"), 0o600)
    round_trip()
    round_trip()
    check(same_everywhere("after west's reinstall") == before_reinstall,
          "the network's totals changed with west's reinstall")
    back = [b.votes[:2] for b in records.read_booths(os.path.join(west.data, f"{BASE}.QST"))[0]
            if b.question == "West asks: tea or coffee?"]
    check(back == own_votes, f"west's own votes did not come back: {back}, not {own_votes}")
    west_names = [n for n, _ in west.sent.get("hub", [])]
    check(len(set(west_names)) == len(west_names), f"west gave a file name twice: {west_names}")

    # Secret ballot: no voter's name in any byte that left a system.
    blob = b"".join(exported)
    check(len(exported) > 10, f"only {len(exported)} exchange files seen")
    for caller in voters:
        for form in (caller, caller.upper(), caller.lower()):
            check(form.encode("cp437") not in blob, f"the name {form} left a system")
    check(b"Edna Origin" in blob, "the creator of a question did not travel with it")

    status = hub.tallynet("status").stdout
    check("2:1/2@testnet" in status and "last file" in status, f"status: {status}")
finally:
    for p in servers:
        if p.poll() is None:
            p.send_signal(signal.SIGTERM)
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()

print(f"network polls: {time.time() - started:.1f} s, {len(exported)} exchange files, "
      f"{len(failures)} failures (in {WORK})")
print("bytes placed for the mailer per round: " + ", ".join(str(b) for b in round_bytes))
if failures:
    sys.exit(1)
shutil.rmtree(WORK, ignore_errors=True)
