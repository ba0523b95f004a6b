"""Every data directory the README, the manual and the manual pages name is
the package's, /var/lib/tallybox (or a board of its own beneath it): a
door's -D, TALLY= and tallyresults' --data, and the data directory a page
says in words."""
import glob
import os
import re
import sys

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
# A path given to the door or a tool as its data directory (roff escapes
# the dashes of a manual page). -DEL is a switch, -DCMAKE_... CMake's; a
# DOS-style name and a placeholder are no directory of this machine.
GIVEN = re.compile(r"(?:(?<![\w\\-])(?:\\?-D)|TALLY=|(?:\\?-){2}data=)(/[^\s`\"')]*)")
IN_WORDS = re.compile(r"data directory[^.]{0,40}?`(/[^`]+)`")


def main():
    pages = [os.path.join(REPO, "README.md")] + glob.glob(os.path.join(REPO, "docs", "*.md")) + \
        glob.glob(os.path.join(REPO, "docs", "man", "*"))
    wrong = []
    for page in sorted(pages):
        text = open(page, encoding="utf-8").read()
        for found in GIVEN.findall(text) + IN_WORDS.findall(text):
            path = found.rstrip("/.,;:")
            if path != "/var/lib/tallybox" and not path.startswith("/var/lib/tallybox/"):
                wrong.append("%s: %s" % (os.path.relpath(page, REPO), found))
    for w in wrong:
        print("FAIL a data directory other than /var/lib/tallybox: " + w)
    if not wrong:
        print("ok   every data directory the manual names is /var/lib/tallybox")
    return 1 if wrong else 0


sys.exit(main())
