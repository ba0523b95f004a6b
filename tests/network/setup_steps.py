"""The manual's network set-up, followed word for word: in a fresh minimal
Debian 12, as root, every `sh` block of "Setting up, from scratch" and "Two
systems on one machine" in docs/network.md runs as written, in the page's
order, with the package and Debian's binkd installed by its first step and
binkd running as its service. Every command must succeed, the first export
must leave the file the page names in the file box, at the end each of the
two systems must hold the question the other's callers asked, every file
the steps made must be the group's to write, and the BBS's user must be able
to call the door as the page starts it on the base binkd's import wrote.

systemd is not running here: the page's `systemctl` commands are carried
out by this test as systemd would carry them out (tests/sysop/service_unit.py
says what differs): `restart binkd` starts Debian's binkd.service with its
drop-ins (the package's among them), `enable --now` of a timer enables it
and runs its service once, as the timer firing would. Everything after the
installation runs on a loopback network of its own, so binkd's port is
nobody else's."""
import glob
import os
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sysop"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "reliability"))
import debian_root  # noqa: E402
import service_unit  # noqa: E402
from debian_root import REPO, run  # noqa: E402
from tally.dropfiles import door_sys  # noqa: E402
from tally.records import Booth, read_booths, write_booths  # noqa: E402

PAGE = os.path.join(REPO, "docs", "network.md")
SECTIONS = ("## Setting up, from scratch", "## Two systems on one machine")


def steps():
    """The `sh` blocks of the set-up sections, in order, and the name the
    page gives the first exchange file."""
    text = open(PAGE, encoding="utf-8").read()
    blocks, named = [], None
    for title in SECTIONS:
        if title not in text:
            return None, None
        section = text.split(title, 1)[1].split("\n## ", 1)[0]
        section = re.sub(r"(?m)^ {3,4}", "", section)
        blocks += re.findall(r"```sh\n(.*?)```", section, re.S)
        found = re.search(r"the first exchange file, `([^`]+)`", section)
        named = named or (found.group(1) if found else None)
    return blocks, named


class Machine:
    """The minimal Debian, its own loopback network, and the services the
    page's systemctl commands started."""

    def __init__(self, box):
        self.box = box
        self.services = {}
        self.net = subprocess.Popen(["unshare", "--net", "--", "sh", "-c",
                                     "ip link set lo up && echo up && exec sleep 3600"],
                                    stdout=subprocess.PIPE, text=True)
        self.net.stdout.readline()

    def close(self):
        for service in self.services.values():
            stop(service)
        self.net.kill()
        self.net.wait()

    def sh(self, script, network=None, answer=None, setup=""):
        return self.box.sh(script, network=self.net.pid if network is None else network,
                           answer=answer, setup=setup)

    def start(self, unit):
        settings = service_unit.read_unit(self.box.root, unit)
        log = open(os.path.join(self.box.root, "root", unit + ".out"), "w")
        setup, inside = service_unit.script(settings, self.box.root)
        self.services[unit] = subprocess.Popen(
            self.box.command(inside, network=self.net.pid, setup=setup),
            stdout=log, stderr=subprocess.STDOUT, env=self.box.env(), start_new_session=True)

    def run_once(self, unit):
        settings = service_unit.read_unit(self.box.root, unit)
        if not service_unit.condition_met(self.box.root, settings):
            return "%s: its condition is not met, so it did not run" % unit
        setup, inside = service_unit.script(settings, self.box.root)
        done = self.sh(inside, setup=setup)
        if not service_unit.success(settings, done.returncode):
            return "%s ended %d:\n%s" % (unit, done.returncode, done.stdout)
        return None

    def systemctl(self, line):
        """What systemd does for one `systemctl` line of the page."""
        words = line.split()[1:]
        verb, now = words[0], "--now" in words
        units = [w if "." in w else w + ".service" for w in words[1:] if not w.startswith("-")]
        for unit in units:
            if not os.path.exists(self.box.path("/lib/systemd/system/" + unit)):
                return "no unit %s" % unit
            if verb in ("restart", "start") and unit.endswith(".service"):
                if unit in self.services:
                    stop(self.services.pop(unit))
                self.start(unit)
                time.sleep(1)
                if self.services[unit].poll() is not None:
                    return "%s ended at once: %s" % (unit, self.box.sh(
                        "cat /root/%s.out" % unit).stdout)
            elif verb == "enable" and unit.endswith(".timer"):
                wants = self.box.path("/etc/systemd/system/timers.target.wants")
                os.makedirs(wants, exist_ok=True)
                link = os.path.join(wants, unit)
                if not os.path.lexists(link):
                    os.symlink("/lib/systemd/system/" + unit, link)
                if now:
                    failed = self.run_once(unit[:-len(".timer")] + ".service")
                    if failed:
                        return failed
            else:
                return "the test does not know what systemd does for: " + line
        return None


def stop(service):
    if service.poll() is None:
        os.killpg(service.pid, signal.SIGTERM)
        try:
            service.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(service.pid, signal.SIGKILL)
            service.wait()


def first_question(box, data_dir):
    """A caller's question in the networked base, before its first export
    (as the door with -PNETVOTE would write it)."""
    path = box.path(data_dir + "/NETVOTE.QST")
    if not os.path.exists(path):
        write_booths(path, [Booth("Asked at %s?" % data_dir, ["Yes", "No"], votes=[1, 0])])
        os.chown(path, 0, int(box.sh("getent group tallybox").stdout.split(":")[2]))
        os.chmod(path, 0o664)


def questions(box, data_dir):
    return [b.question for b in read_booths(box.path(data_dir + "/NETVOTE.QST"))[0]]


def main():
    build = debian_root.require("nsenter", "setpriv")
    blocks, first_file = steps()
    if not blocks:
        print("FAIL the page has no set-up steps marked sh under %s" % " and ".join(SECTIONS))
        return 1
    deb = debian_root.package(build)
    failures = []
    text = open(PAGE, encoding="utf-8").read()
    for wrong in ("/usr/local/bin/tallynet", "/var/spool/binkd", "/bbs/"):
        if wrong in text:
            failures.append("the page still names " + wrong)
    if "/usr/bin/tallynet import" not in text or "-PNETVOTE" not in text:
        failures.append("the page does not name /usr/bin/tallynet import or the door's -PNETVOTE")
    with debian_root.DebianRoot(build) as box:
        machine = Machine(box)
        try:
            run(["cp", deb, box.path("/root")])
            ran, exported = [], False
            for block in blocks:
                for data_dir in re.findall(r"tallynet export -D([^\s']+)", block):
                    first_question(box, data_dir)
                # Installing needs the mirror; the rest runs on its own loopback.
                network = True if block.lstrip().startswith("apt ") else None
                pending = []
                for line in block.splitlines() + ["systemctl"]:
                    if not line.startswith("systemctl"):
                        pending.append(line)
                        continue
                    if pending and "".join(pending).strip():
                        # The sysop answers apt's question with Y.
                        done = machine.sh("cd /root && set -e\n" + "\n".join(pending), network,
                                          answer="Y\n")
                        ran.append(pending[0])
                        if done.returncode != 0:
                            failures.append("%r ended %d:\n%s" % (
                                "\n".join(pending), done.returncode, done.stdout[-2000:]))
                    pending = []
                    if line.strip() != "systemctl":
                        ran.append(line)
                        failed = machine.systemctl(line)
                        if failed:
                            failures.append(failed)
                if failures:
                    break
                # The first export leaves its file in the file box (binkd
                # sends it later).
                if "tallynet export" in block and not exported:
                    exported = True
                    box_dir = box.path("/var/spool/ftn/boxes/leaf")
                    if not first_file or not glob.glob(os.path.join(box_dir, first_file)):
                        failures.append("the file box holds %r, not %r" % (
                            os.listdir(box_dir) if os.path.isdir(box_dir) else None,
                            first_file))
            print("steps: " + "; ".join(r.strip() for r in ran))
            # The hub's import runs when its binkd has taken the leaf's file.
            hub, leaf = "/var/lib/tallybox", "/var/lib/tallybox/leaf"
            deadline = time.time() + 30
            while not failures and time.time() < deadline and not (
                    "Asked at %s?" % leaf in questions(box, hub) and
                    "Asked at %s?" % hub in questions(box, leaf)):
                time.sleep(0.5)
            if not failures:
                for here, there in ((hub, leaf), (leaf, hub)):
                    if "Asked at %s?" % there not in questions(box, here):
                        failures.append("%s lacks the question of %s: %s\n%s" % (
                            here, there, questions(box, here), box.sh(
                                "tail -n 20 /var/log/binkd/binkd %s/TALLYNET.LOG "
                                "/root/binkd.service.out" % here).stdout))
            # What the steps, binkd's imports and the timers made in the
            # boards stays the group's to write (the door's callers vote in
            # it), the key and the configuration aside.
            made = box.sh("cd /var/lib/tallybox && stat -c '%n %G %a' * leaf/* | "
                          "grep -v 'TALLYNET.KEY\\|TALLYNET.CFG'").stdout
            for line in made.splitlines() if not failures else []:
                fields = line.split()
                if len(fields) != 3 or fields[1] != "tallybox" or not int(fields[2], 8) & 0o020:
                    failures.append("not the group's to write: " + line)
            # The BBS's user calls the door as the page starts it, on the
            # base binkd's import wrote (the call ends at once: nobody types).
            if not failures:
                door_sys(box.path("/tmp"), "Jane Caller", 1)
                door = re.search(r"(/usr/bin/tallybox -D\S+ -P\S+) -S<[^>]+>", text)
                called = machine.sh(
                    "useradd -G tallybox bbs && mkdir /tmp/node1 && cp /tmp/DOOR.SYS /tmp/node1 && "
                    "chown -R bbs /tmp/node1 && runuser -u bbs -- sh -c 'umask 002; cd /tmp/node1 "
                    "&& %s -S/tmp/node1 </dev/null >/dev/null 2>&1'; "
                    "cat /var/lib/tallybox/TALLY001.LOG" % (door.group(1) if door else "false"))
                if not door or "NETVOTE" not in called.stdout or \
                        "Carrier lost" not in called.stdout or \
                        not os.path.exists(box.path("/var/lib/tallybox/NETVOTE.USR")):
                    failures.append("the door on the networked base:\n" + called.stdout)
            if "binkd.service" not in machine.services or \
                    machine.services["binkd.service"].poll() is not None:
                failures.append("binkd's service is not running at the end")
        finally:
            machine.close()
    for f in failures:
        print("FAIL " + f)
    if not failures:
        print("ok   the network set-up works as the manual says, with Debian's binkd")
    return 1 if failures else 0


sys.exit(main())
