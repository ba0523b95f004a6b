#!/usr/bin/python3
"""recipe.py DOC NAME [FROM=TO ...]: the code block docs/bbs-setup.md marks
with <!-- host-entry: NAME -->, with each FROM replaced by TO (the
recipe's /usr/bin/tallybox and /home/bbs/... paths by the test's own)."""
import re
import sys


def entry(doc, name):
    text = open(doc, encoding='utf-8').read()
    m = re.search(r'<!-- host-entry: %s -->\s*\n```[^\n]*\n(.*?)^```' % re.escape(name),
                  text, re.S | re.M)
    if not m:
        sys.exit('no entry "%s" in %s' % (name, doc))
    return m.group(1)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    block = entry(sys.argv[1], sys.argv[2])
    for pair in sys.argv[3:]:
        old, new = pair.split('=', 1)
        block = block.replace(old, new)
    sys.stdout.write(block)


main()
