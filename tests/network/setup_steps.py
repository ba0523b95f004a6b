"""The manual's network set-up, followed word for word from an empty
directory: each step of "Setting up, from scratch" in docs/network.md is run
as written (its paths moved under a scratch directory, `tallynet` found on
PATH), in the page's order. Every command must succeed, and the export must
leave the file the page names in the file box."""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "reliability"))
from tally.programs import REPO, bin_dir, require  # noqa: E402

require("tallynet")
PAGE = os.path.join(REPO, "docs", "network.md")


def steps():
    """The fenced blocks of the set-up section, in order."""
    text = open(PAGE, encoding="utf-8").read()
    section = text.split("## Setting up, from scratch", 1)[1].split("\n## ", 1)[0]
    blocks = re.findall(r"```\n(.*?)```", re.sub(r"(?m)^   ", "", section), re.S)
    named = re.search(r"the first exchange file, `([^`]+)`", section)
    return blocks, named.group(1) if named else None


def main():
    root = tempfile.mkdtemp(prefix="network-setup-")
    failures = []
    try:
        blocks, first_file = steps()

        def moved(s):
            return s.replace("/bbs/vote", root + "/bbs/vote").replace(
                "/var/spool/binkd", root + "/var/spool/binkd")

        config = os.path.join(root, "bbs", "vote", "TALLYNET.CFG")
        env = dict(os.environ, PATH=bin_dir() + os.pathsep + os.environ["PATH"])
        env.pop("TALLY", None)
        ran = []
        for block in blocks:
            first = block.lstrip().split(None, 1)[0]
            if first == ";":
                with open(config, "w") as f:
                    f.write(moved(block))
                ran.append("TALLYNET.CFG written")
            elif first == "Member":
                with open(config, "a") as f:
                    f.write(block)
                ran.append("Member lines added")
            elif first in ("mkdir", "tallynet"):
                p = subprocess.run(moved(block), shell=True, cwd=root, env=env,
                                   capture_output=True, text=True, timeout=60)
                ran.append(block.strip())
                if p.returncode != 0:
                    failures.append("%r ended %d: %s" % (block.strip(), p.returncode, p.stderr))
            # The cron lines and binkd's exec line are for later, not steps.
        print("steps: " + "; ".join(ran))
        for needed in ("TALLYNET.CFG written", "Member lines added"):
            if needed not in ran:
                failures.append("the page has no step for: " + needed)
        if not any(r.startswith("tallynet keygen") for r in ran):
            failures.append("the page has no keygen step")
        box = os.path.join(root, "var", "spool", "binkd", "boxes", "hub")
        # The name may hold a `*`: the parts that differ from one system to another.
        if not first_file or not glob.glob(os.path.join(box, first_file)):
            failures.append("the file box holds %r, not %r" %
                            (os.listdir(box) if os.path.isdir(box) else None, first_file))
    finally:
        shutil.rmtree(root, ignore_errors=True)
    for f in failures:
        print("FAIL " + f)
    if not failures:
        print("ok   the network set-up works as the manual says")
    return 1 if failures else 0


sys.exit(main())
