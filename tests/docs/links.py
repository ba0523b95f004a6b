"""Every link and picture in the README and the manual in docs/ leads to a
file of the tree, and every #anchor to a heading of its page, so a page that
moves or a heading that is renamed cannot leave a dead link behind."""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)|<img [^>]*src=\"([^\"]+)\"")


def anchors(path):
    """The ids GitHub gives a page's headings (code blocks left out)."""
    ids, fence = set(), False
    for line in open(path, encoding="utf-8"):
        if line.lstrip().startswith("```"):
            fence = not fence
        elif not fence and line.startswith("#"):
            text = line.lstrip("#").strip().lower()
            ids.add(re.sub(r"[^\w\- ]", "", text).replace(" ", "-"))
    return ids


def pages():
    yield os.path.join(ROOT, "README.md")
    docs = os.path.join(ROOT, "docs")
    for name in sorted(os.listdir(docs)):
        if name.endswith(".md"):
            yield os.path.join(docs, name)


def main():
    dead = []
    for page in pages():
        text = open(page, encoding="utf-8").read()
        text = re.sub(r"```.*?```", "", text, flags=re.S)
        for match in LINK.finditer(text):
            target = match.group(1) or match.group(2)
            if re.match(r"[a-z]+:", target):
                continue
            path, _, anchor = target.partition("#")
            path = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
            where = os.path.relpath(page, ROOT)
            if not os.path.exists(path):
                dead.append("%s: %s (no such file)" % (where, target))
            elif anchor and path.endswith(".md") and anchor not in anchors(path):
                dead.append("%s: %s (no such heading)" % (where, target))
    for d in dead:
        print("FAIL " + d)
    if not dead:
        print("ok   every link of the README and docs/ leads somewhere")
    return 1 if dead else 0


if __name__ == "__main__":
    sys.exit(main())
