"""What every scenario shares: arguments, a scratch directory, threads of
callers, and the figures line that tests/reliability/run-full adds up."""
import argparse
import os
import random
import shutil
import sys
import tempfile
import threading
import traceback


class Scenario:
    def __init__(self, title):
        p = argparse.ArgumentParser(description=title)
        p.add_argument("--full", action="store_true", help="the long form (default: the CI form)")
        p.add_argument("--seed", type=int, default=None, help="random seed (default: from time)")
        p.add_argument("--keep", action="store_true", help="keep the scratch directory")
        p.add_argument("--include-known", action="store_true",
                       help="also run the cases of defects that are not mended yet")
        self.args = p.parse_args()
        self.full = self.args.full
        self.title = title
        seed = self.args.seed if self.args.seed is not None else random.randrange(1 << 30)
        self.seed = seed
        self.random = random.Random(seed)
        self.work = tempfile.mkdtemp(prefix="tally-rel-")
        self.data = os.path.join(self.work, "data")
        os.makedirs(self.data)
        self.figures = {}
        self.failures = []
        print(f"{title} ({'full' if self.full else 'short'} form, seed {seed}, in {self.work})")
        sys.stdout.flush()

    def count(self, key, n=1):
        self.figures[key] = self.figures.get(key, 0) + n

    def fail(self, text):
        self.failures.append(text)

    def known(self, name):
        """Whether to run a case that shows a defect not mended yet."""
        if self.args.include_known:
            print(f"  (running known-defect case {name})")
            return True
        print(f"  (skipping known-defect case {name}; --include-known runs it)")
        return False

    def run_callers_beside(self, count, body, sysop, stop):
        """run_callers while sysop() runs in a thread of its own; `stop` (a
        threading.Event) is set when the callers are done, and sysop() is
        waited for."""
        worker = threading.Thread(target=sysop)
        worker.start()
        try:
            self.run_callers(count, body)
        finally:
            stop.set()
            worker.join()

    def run_callers(self, count, body):
        """Runs body(i) for i in 0..count-1, each in its own thread, started at
        one moment. Exceptions become failures."""
        start = threading.Barrier(count)
        errors = []

        def run(i):
            try:
                start.wait()
                body(i)
            except Exception as e:  # a caller's failure is the scenario's
                errors.append(f"caller {i}: {type(e).__name__}: {e}")
                if os.environ.get("TALLY_REL_TRACE"):
                    traceback.print_exc()

        threads = [threading.Thread(target=run, args=(i,)) for i in range(count)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        for e in errors:
            self.fail(e)

    def finish(self):
        print("FIGURES " + " ".join(f"{k}={v}" for k, v in sorted(self.figures.items())))
        if self.failures:
            print(f"FAILED: {self.title}: {len(self.failures)} failure(s)")
            for f in self.failures[:50]:
                print("  -", f)
            print(f"  (seed {self.seed}; files kept in {self.work})")
            sys.exit(1)
        print(f"PASSED: {self.title}")
        if not self.args.keep:
            shutil.rmtree(self.work, ignore_errors=True)
        sys.exit(0)
