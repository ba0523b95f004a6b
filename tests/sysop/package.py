"""The Debian package, as a sysop meets it: scripts/package builds it the
Debian way, `apt install ./tallybox_*.deb` installs it into a fresh minimal
Debian 12 (debootstrap --variant=minbase), and there the programs run with
what its Depends pulled in, the group tallybox and the setgid directory
/var/lib/tallybox let the BBS's user and the sysop share a board, the
nightly CHECK's timer is enabled (the network's are not), logrotate rotates
every log the programs and the manual's recipes write, remove keeps the
boards and purge removes what the package made but no board. lintian finds
no error and no warning, and the manual pages it carries read cleanly."""
import os
import re
import shutil
import struct
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import debian_root  # noqa: E402
import service_unit  # noqa: E402
from debian_root import REPO, run  # noqa: E402

PROGRAMS = ("tallybox", "tallyedit", "tallymaint", "tallyresults", "tallyupgrade", "talldoor",
            "tallynet")
MAN_PAGES = ("man1/tallybox.1", "man1/tallyedit.1", "man1/tallyupgrade.1", "man1/talldoor.1",
             "man1/tallyresults.1", "man8/tallymaint.8", "man8/tallynet.8",
             "man5/tallybox.cfg.5", "man5/tallynet.cfg.5")
# What a page must say: the commands in tallymaint's NAME line, the tools'
# keyword in the configuration's page.
NAMED = {"man8/tallymaint.8": (r"NAME\s+tallymaint\s+-\s+pack,\s+reset,\s+check\s+or\s+restore",),
         "man5/tallybox.cfg.5": (r"KeepBackups",),
         "man5/tallynet.cfg.5": (r"Network", r"Address", r"Base", r"Inbound", r"Link",
                                 r"Member", r"KeyFile", r"LogFile")}
# Every log a program writes into the boards' directory, and those the
# manual's recipes send there: the door's node logs (and the kit's name for
# a log when none is set), tallynet's, the nightly PACK's and the door's
# standard error.
LOGS = ("TALLY001.LOG", "TALLY012.LOG", "door.log", "TALLYNET.LOG", "maint.log", "door.err")

# The informational notes docs/installing.md explains: the project's own
# linker flags.
EXPLAINED_NOTES = ("binary-has-unneeded-section",)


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


def check_unpacked(deb, problems):
    """What can be read from the package's files: lintian, the manual pages,
    the copyright, the sample page command."""
    root = tempfile.mkdtemp(prefix="tallybox-deb-")
    try:
        run(["dpkg-deb", "-x", deb, root])
        checked = run(["lintian", "-I", "--tag-display-limit", "0", deb])
        tags = [line for line in checked.stdout.splitlines() if line[:2] in ("E:", "W:")]
        if tags:
            problems.append("lintian:\n  " + "\n  ".join(tags))
        for note in (line for line in checked.stdout.splitlines() if line.startswith("I:")):
            if not explained_note(note, root):
                problems.append("lintian note the manual does not explain: " + note)
        for page in MAN_PAGES:
            path = os.path.join(root, "usr", "share", "man", page + ".gz")
            shown = run(["man", "-l", "-Tutf8", path], env=dict(os.environ, MANWIDTH="80"))
            if shown.returncode != 0 or "warning" in shown.stdout.lower():
                problems.append("man %s: %s" % (page, shown.stdout[-400:]))
            plain = re.sub(".\x08", "", shown.stdout)  # bold and underline as typed over
            for needed in NAMED.get(page, ()):
                if not re.search(needed, plain):
                    problems.append("man %s does not say %r" % (page, needed))
        # Every page of docs/man is in the package and named in the manual.
        sources = sorted(os.listdir(os.path.join(REPO, "docs", "man")))
        packaged = sorted(os.path.basename(p) for p in MAN_PAGES)
        if sources != packaged:
            problems.append("docs/man holds %s, the package %s" % (sources, packaged))
        installing = open(os.path.join(REPO, "docs", "installing.md")).read()
        for page in packaged:
            name, section = page.rsplit(".", 1)
            if "`%s(%s)`" % (name, section) not in installing:
                problems.append("docs/installing.md does not list %s(%s)" % (name, section))
        doc = os.path.join(root, "usr", "share", "doc", "tallybox")
        copyright = open(os.path.join(doc, "copyright")).read()
        licence = open(os.path.join(REPO, "LICENSE")).read()
        if not copyright.startswith("Format: https://www.debian.org/doc/packaging-manuals/"
                                    "copyright-format/1.0/") or "License: Expat" not in \
                copyright or "MIT" not in copyright or "MIT License" not in licence:
            problems.append("the copyright is not DEP-5 naming the MIT licence:\n" + copyright)
        for name in ("README.md", "docs/index.md", "docs/installing.md", "docs/network.md",
                     "examples/Tallybox.CFG", "examples/TALLYBOX.ASC", "examples/TLYMENU.ASC"):
            if not os.path.isfile(os.path.join(doc, name)):
                problems.append("not installed (or compressed, which breaks the links): " + name)
        # The door a BBS starts at every call is the static one.
        for program in ("tallybox", "tallymaint", "tallyupgrade", "talldoor"):
            links = run(["readelf", "-d", "-l", os.path.join(root, "usr", "bin", program)]).stdout
            if "(NEEDED)" in links or "INTERP" in links:
                problems.append("packaged %s is not linked statically:\n%s" % (program, links))
        page = os.path.join(doc, "examples", "page-sysop")
        if not os.path.isfile(page) or not os.stat(page).st_mode & 0o111:
            problems.append("the sample page command is not installed executable")
    finally:
        shutil.rmtree(root, ignore_errors=True)


def depends_cover_libraries(box, deb, problems):
    """Every shared library a program loads belongs to a package the
    package's Depends names (or one that is always there)."""
    depends = run(["dpkg-deb", "-f", deb, "Depends"]).stdout
    named = set(re.findall(r"(?:^|,\s*)([a-z0-9][a-z0-9.+-]*)", depends))
    linked = box.sh("for p in %s; do ldd /usr/bin/$p; done" % " ".join(PROGRAMS)).stdout
    if "not found" in linked:
        problems.append("a library no package installed:\n" + linked)
    libraries = sorted(set(re.findall(r"=> (/\S+)", linked)))
    for library in libraries:
        # dpkg knows a library by one of its names: /lib or /usr/lib.
        owner = box.sh('l=%s; for p in "$l" "$(readlink -f "$l")" "/usr$l" "${l#/usr}"; do '
                       'dpkg -S "$p" 2>/dev/null && break; done' % library).stdout
        package = owner.split(":")[0].strip() if ":" in owner else ""
        essential = box.sh("dpkg-query -W -f='${Essential}' %s" % package).stdout.strip()
        if package not in named and essential != "yes":
            problems.append("%s (package %r) is not in Depends: %s" % (library, package, depends))
    if not libraries:
        problems.append("no program loads a shared library: ldd said\n" + linked)


BOARD = r"""
set -e
useradd -m -G tallybox bbs
useradd -m -G tallybox sysop
mkdir -p /home/bbs/node1
cp /tmp/DOOR.SYS /home/bbs/node1/
chown -R bbs /home/bbs/node1
# The sysop writes the first question (as tallyedit would).
runuser -u sysop -- sh -c 'umask 002; cp /tmp/TALLYBOX.QST /var/lib/tallybox/'
# The BBS's user calls the door (the call ends at once: nobody types).
runuser -u bbs -- sh -c 'umask 002; cd /home/bbs/node1 &&
  tallybox -D/var/lib/tallybox -S/home/bbs/node1 </dev/null >/dev/null \
    2>>/var/lib/tallybox/door.err' || true
# The sysop packs the board the door made, then the door takes it again.
runuser -u sysop -- sh -c 'umask 002; TALLY=/var/lib/tallybox tallymaint PACK' >/dev/null
runuser -u bbs -- sh -c 'umask 002; cd /home/bbs/node1 &&
  tallybox -D/var/lib/tallybox -S/home/bbs/node1 </dev/null >/dev/null \
    2>>/var/lib/tallybox/door.err' || true
stat -c '%n %U:%G %a' /var/lib/tallybox /var/lib/tallybox/*
"""


def check_installed(box, deb, problems):
    for program in PROGRAMS:
        version = box.sh("/usr/bin/%s --version" % program)
        if version.returncode != 0 or "(Tallybox) 2.00" not in version.stdout:
            problems.append("installed %s --version: %s" % (program, version.stdout))
    depends_cover_libraries(box, deb, problems)

    group = box.sh("getent group tallybox").stdout.strip().split(":")
    if len(group) < 3 or not 0 < int(group[2]) < 1000:
        problems.append("no system group tallybox: %r" % group)
    made = box.sh("stat -c '%U:%G %a' /var/lib/tallybox").stdout.strip()
    if made != "root:tallybox 2775":
        problems.append("/var/lib/tallybox is %r, not root:tallybox 2775" % made)

    wanted = "/etc/systemd/system/timers.target.wants/"
    for timer, enabled in (("tallymaint-check", True), ("tallynet-export", False),
                           ("tallynet-import", False)):
        there = os.path.lexists(box.path(wanted + timer + ".timer"))
        if there != enabled:
            problems.append("%s.timer %s enabled" % (timer, "not" if enabled else "is"))
    # The units as systemd reads them, on a system that has it.
    units = " ".join("%s.%s" % (u, k) for u in ("tallymaint-check", "tallynet-export",
                                                "tallynet-import") for k in ("service", "timer"))
    verified = box.sh("apt-get install -y --no-install-recommends systemd >/dev/null && "
                      "cd /lib/systemd/system && "
                      "useradd --system ftn && systemd-analyze verify --man=no " + units)
    if verified.returncode != 0:
        problems.append("systemd-analyze verify:\n" + verified.stdout)
    conffiles = box.sh("cat /var/lib/dpkg/info/tallybox.conffiles").stdout.split()
    for conffile in ("/etc/logrotate.d/tallybox", "/etc/default/tallybox"):
        if conffile not in conffiles:
            problems.append("not a conffile: " + conffile)
    if not os.path.isfile(box.path("/lib/systemd/system/binkd.service.d/tallybox.conf")):
        problems.append("no drop-in for binkd's unit")

    # A board shared by the BBS's user and the sysop, as the directory's
    # group and mode make it.
    sys.path.insert(0, os.path.join(REPO, "tests", "reliability"))
    from tally.dropfiles import door_sys
    from tally.records import Booth, write_booths
    door_sys(box.path("/tmp"), "Jane Caller", 1)
    write_booths(box.path("/tmp/TALLYBOX.QST"), [Booth("Which editor?", ["vi", "emacs"])])
    shared = box.sh(BOARD)
    if shared.returncode != 0:
        problems.append("the shared board:\n" + shared.stdout)
    # The nightly CHECK, as its unit runs it (a user of its own, in the group).
    unit = service_unit.read_unit(box.root, "tallymaint-check.service")
    setup, inside = service_unit.script(unit, box.root)
    checked = box.sh(inside, setup=setup)
    if not service_unit.condition_met(box.root, unit) or checked.returncode != 0:
        problems.append("the nightly CHECK ended %d:\n%s" % (checked.returncode, checked.stdout))
    for line in shared.stdout.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[0].startswith("/var/lib/tallybox/"):
            mode = int(fields[2], 8)
            if not fields[1].endswith(":tallybox") or not mode & 0o020:
                problems.append("not the group's to write: " + line)
    for name in ("TALLYBOX.QST", "TALLYBOX.USR", "TALLY001.LOG"):
        if not os.path.exists(box.path("/var/lib/tallybox/" + name)):
            problems.append("the board has no %s:\n%s" % (name, shared.stdout))
    # The door's second call, after the sysop's PACK, took the board as the
    # first did: the caller was taken in and only the line was lost.
    log = box.sh("cat /var/lib/tallybox/TALLY001.LOG").stdout
    calls = [c.strip() for c in re.sub(r"(?m)^>\s*[\d:]+", ">", log).split("----------")]
    if len(calls) != 3 or calls[1] != calls[2] or "Carrier lost" not in calls[2]:
        problems.append("the door after the sysop's PACK:\n" + log)

    # Every log, rotated by the package's logrotate file as cron.daily would.
    for name in LOGS:
        with open(box.path("/var/lib/tallybox/" + name), "a") as f:
            f.write("a line\n")
    logrotate = box.install("logrotate", options="--no-install-recommends")
    rotated = box.sh("logrotate -f -v /etc/logrotate.d/tallybox")
    if logrotate.returncode != 0 or rotated.returncode != 0 or "error" in rotated.stdout:
        problems.append("logrotate:\n" + logrotate.stdout[-800:] + rotated.stdout[-2000:])
    for name in LOGS:
        if not os.path.exists(box.path("/var/lib/tallybox/%s.1" % name)):
            problems.append("logrotate left %s alone" % name)


def check_remove_and_purge(box, deb, problems):
    board = ("TALLYBOX.QST", "TALLYBOX.USR")
    box.sh("apt-get remove -y tallybox")
    if os.path.exists(box.path("/usr/bin/tallybox")):
        problems.append("remove left the door")
    if not all(os.path.exists(box.path("/var/lib/tallybox/" + n)) for n in board):
        problems.append("remove took the board")
    if not os.path.exists(box.path("/etc/default/tallybox")):
        problems.append("remove took a conffile")
    purged = box.sh("apt-get purge -y tallybox")
    if not all(os.path.exists(box.path("/var/lib/tallybox/" + n)) for n in board):
        problems.append("purge took a board")
    if box.sh("getent group tallybox").returncode != 0:
        problems.append("purge took the group of a board it kept")
    for gone in ("/etc/default/tallybox", "/etc/logrotate.d/tallybox",
                 "/etc/systemd/system/timers.target.wants/tallymaint-check.timer"):
        if os.path.lexists(box.path(gone)):
            problems.append("purge left " + gone)
    if "still holds boards" not in purged.stdout:
        problems.append("purge kept the boards without a word:\n" + purged.stdout[-800:])
    # Once the sysop has removed the boards, purge leaves nothing behind.
    box.sh("rm -rf /var/lib/tallybox/*")
    again = box.install(deb)
    box.sh("apt-get purge -y tallybox")
    if again.returncode != 0 or os.path.exists(box.path("/var/lib/tallybox")) or \
            box.sh("getent group tallybox").returncode == 0:
        problems.append("purge of an empty board left the directory or the group:\n" +
                        again.stdout[-800:])


def main():
    build = debian_root.require("lintian", "man", "readelf", "dpkg-deb")
    deb = debian_root.package(build)
    problems = []
    check_unpacked(deb, problems)
    with debian_root.DebianRoot(build) as box:
        installed = box.install(deb)
        if installed.returncode != 0:
            problems.append("apt install ./%s:\n%s" % (os.path.basename(deb), installed.stdout))
        else:
            check_installed(box, deb, problems)
            check_remove_and_purge(box, deb, problems)
    for p in problems:
        print("FAIL " + p)
    if not problems:
        print("ok   %s: apt installs it on a minimal Debian 12; shared board, timers, "
              "logrotate, remove, purge, lintian clean" % os.path.basename(deb))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
