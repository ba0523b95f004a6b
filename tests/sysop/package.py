"""The Debian package: cpack -G DEB builds it from the build directory, dpkg
installs it into a scratch root, the installed programs and manual pages
work there, its dependencies name the libraries the programs link, and
lintian finds no error and no warning in it."""
import glob
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

SKIP = 77


def run(args, **kw):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kw)


# The informational notes docs/installing.md explains: the project's own
# compiler and linker flags.
EXPLAINED_NOTES = ("binary-has-unneeded-section", "hardening-no-bindnow",
                   "hardening-no-fortify-functions")


def code_ranges(path):
    """The file offsets of an ELF file's executable sections."""
    with open(path, "rb") as f:
        data = f.read()
    shoff, = struct.unpack_from("<Q", data, 0x28)
    size, count = struct.unpack_from("<HH", data, 0x3A)
    ranges = []
    for k in range(count):
        _, kind, flags, _, offset, length = struct.unpack_from("<IIQQQQ", data, shoff + k * size)
        if flags & 0x4 and kind != 8:  # SHF_EXECINSTR, not NOBITS
            ranges.append((offset, offset + length))
    return data, ranges


def explained_note(note, root):
    """A note the manual explains, or a "misspelt word" lintian read out of
    machine code (a few instruction bytes that happen to spell it), which no
    one ever sees: every place the word stands is inside code."""
    fields = note.split()
    if fields[2] in EXPLAINED_NOTES:
        return True
    if fields[2] != "spelling-error-in-binary" or not fields[-1].startswith("["):
        return False
    data, ranges = code_ranges(os.path.join(root, fields[-1].strip("[]")))
    word = fields[3].encode()
    places = [m.start() for m in re.finditer(re.escape(word), data)]
    return bool(places) and all(any(a <= p < b for a, b in ranges) for p in places)


def static_build(build):
    with open(os.path.join(build, "CMakeCache.txt")) as cache:
        return any(line.strip() in ("TALLY_STATIC:BOOL=ON", "TALLY_STATIC:BOOL=TRUE")
                   for line in cache)


def main():
    build = os.environ.get("TALLY_BUILD_DIR")
    missing = [t for t in ("cpack", "dpkg", "dpkg-deb", "lintian", "man", "readelf")
               if not shutil.which(t)]
    if not build or missing:
        print("SKIPPED: needs TALLY_BUILD_DIR and %s" % ", ".join(missing))
        return SKIP
    out = tempfile.mkdtemp(prefix="tallybox-package-")
    made = run(["cpack", "-G", "DEB", "-B", out], cwd=build)
    debs = glob.glob(os.path.join(out, "tallybox_*.deb"))
    if made.returncode != 0 or len(debs) != 1:
        print("FAIL cpack: %s" % made.stdout)
        return 1
    deb = debs[0]
    problems = []

    depends = run(["dpkg-deb", "-f", deb, "Depends"]).stdout
    for library in ("libc6", "libstdc++6", "libncursesw6"):
        if library not in depends:
            problems.append("Depends lacks %s: %s" % (library, depends.strip()))

    root = os.path.join(out, "root")
    admin = os.path.join(root, "var", "lib", "dpkg")
    for sub in ("info", "updates"):
        os.makedirs(os.path.join(admin, sub))
    for name in ("status", "available"):
        open(os.path.join(admin, name), "w").close()
    # The scratch root knows no libc6 package; the libraries are the host's.
    installed = run(["dpkg", "--root=" + root, "--force-not-root", "--force-depends",
                     "--log=/dev/null", "-i", deb])
    if installed.returncode != 0:
        problems.append("dpkg -i: %s" % installed.stdout)
    for program in ("tallybox", "tallyedit", "tallymaint", "tallyupgrade", "talldoor"):
        version = run([os.path.join(root, "usr", "bin", program), "--version"])
        if version.returncode != 0 or "(Tallybox) 2.00" not in version.stdout:
            problems.append("installed %s --version: %s" % (program, version.stdout))
    # The door a BBS starts at every call is the static one, unless the
    # build was configured otherwise.
    if static_build(build):
        for program in ("tallybox", "tallymaint", "tallyupgrade", "talldoor"):
            path = os.path.join(root, "usr", "bin", program)
            links = run(["readelf", "-d", "-l", path]).stdout
            if "(NEEDED)" in links or "INTERP" in links:
                problems.append("installed %s is not linked statically:\n%s" % (program, links))
    for page in ("man1/tallybox.1", "man1/tallyedit.1", "man1/tallyupgrade.1",
                 "man1/talldoor.1", "man8/tallymaint.8", "man5/tallybox.cfg.5"):
        path = os.path.join(root, "usr", "share", "man", page + ".gz")
        shown = run(["man", "-l", "-Tutf8", path], env=dict(os.environ, MANWIDTH="80"))
        if shown.returncode != 0 or "warning" in shown.stdout.lower():
            problems.append("man %s: %s" % (page, shown.stdout[-400:]))
    for doc in ("README.md", "docs/index.md", "docs/bbs-setup.md", "copyright", "changelog.gz",
                "examples/Tallybox.CFG", "examples/TALLYBOX.ASC", "examples/TLYMENU.ASC"):
        if not os.path.exists(os.path.join(root, "usr", "share", "doc", "tallybox", doc)):
            problems.append("not installed: %s" % doc)

    checked = run(["lintian", "-I", "--tag-display-limit", "0", deb])
    tags = [line for line in checked.stdout.splitlines() if line[:2] in ("E:", "W:")]
    if tags:
        problems.append("lintian:\n  " + "\n  ".join(tags))
    for note in (line for line in checked.stdout.splitlines() if line.startswith("I:")):
        if not explained_note(note, root):
            problems.append("lintian note the manual does not explain: " + note)

    for p in problems:
        print("FAIL " + p)
    if not problems:
        print("ok   %s: installs with dpkg, lintian clean" % os.path.basename(deb))
    shutil.rmtree(out, ignore_errors=True)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
