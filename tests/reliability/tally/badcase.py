"""What the bad-input scenarios share: a fresh data directory per case, a
call that is played and then left by any means, and the judgement of how
each program ended and what it left in the files."""
import os
import shutil
import time

from . import records
from .door import Door, door_env

SANITIZER = ("Sanitizer", "runtime error:", "Segmentation", "Aborted", "core dumped")

good_booths = [records.Booth(f"Sound question {q}", ["Yes", "No", "Maybe"], votes=[q, 1, 0])
               for q in range(3)]
good_voters = [records.Voter(f"Known caller {i}", [1, 0, 1] + [0] * 197) for i in range(3)]


class Cases:
    def __init__(self, scenario, tallybox):
        self.s = scenario
        self.tallybox = tallybox

    def fresh(self, booth_bytes=None, voter_bytes=None, config=None):
        """A new data directory; returns its path."""
        data = os.path.join(self.s.work, f"case{self.s.figures.get('bad_inputs', 0)}")
        shutil.rmtree(data, ignore_errors=True)
        os.makedirs(data)
        if booth_bytes is None:
            booth_bytes = b"".join(b.encode() for b in good_booths)
        if voter_bytes is None:
            voter_bytes = b"".join(v.encode() for v in good_voters)
        if booth_bytes is not False:
            open(os.path.join(data, "TALLYBOX.QST"), "wb").write(booth_bytes)
        if voter_bytes is not False:
            open(os.path.join(data, "TALLYBOX.USR"), "wb").write(voter_bytes)
        if config is not None:
            open(os.path.join(data, "Tallybox.CFG"), "wb").write(config)
        return data

    def snapshot(self, data):
        out = {}
        for n in ("TALLYBOX.QST", "TALLYBOX.USR", "TALLYBOX.TMP"):
            p = os.path.join(data, n)
            if os.path.exists(p):
                out[n] = open(p, "rb").read()
        return out

    def get_out(self, t, seconds=15):
        """Presses what ends any screen of the door, until it has ended."""
        deadline = time.monotonic() + seconds
        keys = ["Q", "\r", "Q\r", "N", "Q"]
        k = 0
        while t.alive() and time.monotonic() < deadline:
            t.send(keys[k % len(keys)])
            k += 1
            t.drain(0.05)
        return t.wait(2)

    def pick(self, table):
        """The CI form tries a third of each table (a different third each run);
        the full form tries all of it."""
        items = list(table.items())
        if self.s.full:
            return items
        return sorted(self.s.random.sample(items, max(1, len(items) // 3)))

    def judge(self, case, status, console, hung):
        self.s.count("bad_inputs")
        if hung:
            self.s.fail(f"{case}: still running (a hang)")
        elif status is None or status < 0:
            self.s.fail(f"{case}: ended by signal {-status if status else '?'}")
        bad = [w for w in SANITIZER if w in console]
        if bad:
            around = console[console.find(bad[0]) - 200:][:600]
            self.s.fail(f"{case}: {bad[0]} in the output: {around!r}")

    def door_case(self, case, data, keys=(), drop="door32", drop_text=None, drop_name="DOOR32.SYS",
                  args=(), env_extra=None, name="Known caller 1", expect_status=None,
                  wait_first=None, line="pty"):
        """Runs one call, plays `keys` (one chunk each, with a pause), gets out,
        and judges the end. Returns the Door (closed) for further checks."""
        env = door_env(data, dict({"TALLY_OPEN_WAIT": "2"}, **(env_extra or {})))
        if drop_text is not None:
            node_dir = os.path.join(self.s.work, "node1")
            shutil.rmtree(node_dir, ignore_errors=True)
            os.makedirs(node_dir)
            open(os.path.join(node_dir, drop_name), "wb").write(drop_text)
            drop = None
        d = Door(self.tallybox, self.s.work, 1, name, data, drop=drop, args=args, env=env,
                 line=line)
        try:
            if wait_first:
                d.expect(wait_first, 20)
            for chunk in keys:
                d.send(chunk)
                d.drain(0.05)
            self.get_out(d)
            hung = d.alive()
        finally:
            d.close()
        console = d.console_text() + d.clean
        self.judge(case, d.proc.returncode if not hung else None, console, hung)
        if expect_status is not None and not hung and d.proc.returncode not in expect_status:
            self.s.fail(f"{case}: errorlevel {d.proc.returncode}, expected one of {expect_status}")
        return d

    def unchanged(self, case, before, after, names=("TALLYBOX.QST",)):
        for n in names:
            if before.get(n) != after.get(n):
                self.s.fail(f"{case}: {n} changed")

    def voters_kept(self, case, before, after, caller=None):
        """Earlier voter records unchanged, but for the marks of the caller's own
        record when the caller voted; either nothing added (a partial record at
        the end may stay) or one whole record added at a whole-record position."""
        old, new = before.get("TALLYBOX.USR", b""), after.get("TALLYBOX.USR", b"")
        size = records.VOTER_SIZE
        whole = len(old) - len(old) % size
        for i in range(whole // size):
            a, b = old[i * size:(i + 1) * size], new[i * size:(i + 1) * size]
            own = caller is not None and records.decode_voter(a).name == caller[:35]
            if a != b and not (own and len(b) == size and a[:36] == b[:36]):
                self.s.fail(f"{case}: voter record {i} changed")
        if len(new) not in (len(old), whole + size):
            self.s.fail(f"{case}: voter file went from {len(old)} to {len(new)} bytes")
        elif len(new) == whole + size and new[whole:whole + 36].rstrip(b"\0") == b"":
            self.s.fail(f"{case}: an added voter record without a name")
