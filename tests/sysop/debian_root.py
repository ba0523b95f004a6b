"""A minimal Debian 12 to install the package into, and the package itself.

The package is built by scripts/package (the Debian way, from a copy of the
tree) once for the sources as they stand; the minimal system is made once by
`debootstrap --variant=minbase bookworm` from the mirror this machine's apt
sources name, kept as a tar file in the build directory, and unpacked afresh
for every test. Commands run in it by chroot, in a mount namespace of their
own, so that nothing mounted for them outlives them."""
import fcntl
import glob
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def run(args, **kw):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kw)


def require(*tools):
    """The build directory. Skips (exit 77) when not root, the one thing a
    test machine may lack; a tool scripts/debian-packages.txt names that is
    missing fails."""
    if os.geteuid() != 0:
        print("SKIPPED: needs root (it installs the package into a minimal Debian by chroot)")
        sys.exit(SKIP)
    build = os.environ.get("TALLY_BUILD_DIR")
    missing = [t for t in ("debootstrap", "dpkg-buildpackage", "unshare", "chroot", "ip") + tools
               if not shutil.which(t)]
    if not build or missing:
        print("FAIL needs TALLY_BUILD_DIR and %s (scripts/install-deps installs them)" %
              ", ".join(missing))
        sys.exit(1)
    return build


class Locked:
    """An exclusive lock on a file of the build directory: the tests that
    share the package and the minimal system make each of them once."""

    def __init__(self, path):
        self.path = path

    def __enter__(self):
        self.f = open(self.path, "w")
        fcntl.flock(self.f, fcntl.LOCK_EX)
        return self

    def __exit__(self, *_):
        self.f.close()


def _sources():
    """What the package is made of, as it stands: every file's name, size and
    time of change."""
    listed = run(["git", "-C", REPO, "ls-files", "-z", "--cached", "--others",
                  "--exclude-standard"]).stdout.split("\0")
    stamps = []
    for name in sorted(f for f in listed if f):
        path = os.path.join(REPO, name)
        if os.path.isfile(path):
            st = os.stat(path)
            stamps.append("%s %d %d" % (name, st.st_size, st.st_mtime_ns))
    return "\n".join(stamps)


def package(build):
    """The path of the .deb scripts/package makes of the tree as it stands
    (made again when a file changed since, during its build included)."""
    out = os.path.join(build, "package")
    os.makedirs(out, exist_ok=True)
    stamp = os.path.join(out, ".sources")
    with Locked(os.path.join(out, ".lock")):
        sources = _sources()
        debs = glob.glob(os.path.join(out, "tallybox_*.deb"))
        if len(debs) == 1 and os.path.exists(stamp) and open(stamp).read() == sources:
            return debs[0]
        made = run([os.path.join(REPO, "scripts", "package"), out])
        lines = made.stdout.strip().splitlines()
        if made.returncode != 0 or not lines or not lines[-1].endswith(".deb"):
            print("FAIL scripts/package ended %d:\n%s" % (made.returncode, made.stdout[-3000:]))
            sys.exit(1)
        with open(stamp, "w") as f:
            f.write(sources)
        return lines[-1]


def mirror():
    """The Debian mirror this machine's apt sources name."""
    for path in glob.glob("/etc/apt/sources.list.d/*.sources"):
        text = open(path).read()
        for stanza in text.split("\n\n"):
            uris = re.search(r"(?m)^URIs:\s*(\S+)", stanza)
            if uris and re.search(r"(?m)^Suites:.*\bbookworm\b", stanza):
                return uris.group(1)
    for path in ["/etc/apt/sources.list"] + glob.glob("/etc/apt/sources.list.d/*.list"):
        if os.path.exists(path):
            m = re.search(r"(?m)^deb\s+(?:\[[^]]*\]\s+)?(\S+)\s+bookworm\s", open(path).read())
            if m:
                return m.group(1)
    return "http://deb.debian.org/debian"


def _base_tar(build):
    cache = os.path.join(build, "debian-root")
    os.makedirs(cache, exist_ok=True)
    tar = os.path.join(cache, "bookworm-minbase.tar")
    with Locked(os.path.join(cache, ".lock")):
        if os.path.exists(tar):
            return tar
        target = tempfile.mkdtemp(prefix="bookworm-", dir=cache)
        made = run(["unshare", "--mount", "--propagation", "private", "--",
                    "debootstrap", "--variant=minbase", "bookworm", target, mirror()])
        if made.returncode != 0:
            shutil.rmtree(target, ignore_errors=True)
            print("FAIL debootstrap:\n" + made.stdout[-3000:])
            sys.exit(1)
        run(["tar", "-C", target, "-cf", tar + ".part", "."])
        os.rename(tar + ".part", tar)
        shutil.rmtree(target, ignore_errors=True)
        return tar


class DebianRoot:
    """A fresh minimal Debian 12, removed again on leaving."""

    def __init__(self, build):
        self.tar = _base_tar(build)

    def __enter__(self):
        self.root = tempfile.mkdtemp(prefix="tallybox-debian-")
        run(["tar", "-C", self.root, "-xf", self.tar])
        os.chmod(self.root, 0o755)  # its / as any Debian has it, not mkdtemp's
        shutil.copy("/etc/resolv.conf", os.path.join(self.root, "etc", "resolv.conf"))
        return self

    def __exit__(self, *_):
        shutil.rmtree(self.root, ignore_errors=True)

    def path(self, inside):
        return os.path.join(self.root, inside.lstrip("/"))

    def command(self, script, network=True, setup=""):
        """The argument vector that runs the shell script as root inside:
        on this machine's network, or (network=False) on a loopback of its
        own, or (a process id) in the network of that process. `setup` runs
        first, outside, in the same mount namespace."""
        mounts = "mount -t proc proc %s/proc && mount -t tmpfs tmpfs %s/run && " % (
            shlex.quote(self.root), shlex.quote(self.root))
        if setup:
            mounts += setup + " && "
        inner = mounts + "exec chroot %s /bin/sh -c %s" % (
            shlex.quote(self.root), shlex.quote(script))
        args = ["unshare", "--mount", "--propagation", "private"]
        if network is not True and network is not False:
            args = ["nsenter", "--net=/proc/%d/ns/net" % network, "--"] + args
        elif not network:
            # A network of its own: servers inside bind its loopback only.
            args.append("--net")
            inner = "ip link set lo up 2>/dev/null || true; " + inner
        return args + ["--", "/bin/sh", "-c", inner]

    @staticmethod
    def env():
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive", LC_ALL="C.UTF-8",
                   PATH="/usr/sbin:/usr/bin:/sbin:/bin", HOME="/root")
        env.pop("TALLY", None)
        return env

    def sh(self, script, timeout=300, network=True, answer=None, setup=""):
        """Runs the script; `answer` is what the sysop types at its prompts."""
        return run(self.command(script, network, setup), timeout=timeout, env=self.env(),
                   input=answer or "")

    def install(self, *what, options=""):
        """apt install of the named packages or files, as a sysop types it."""
        copied = []
        for w in what:
            if w.endswith(".deb"):
                shutil.copy(w, self.path("/root"))
                copied.append("./" + os.path.basename(w))
            else:
                copied.append(w)
        return self.sh("cd /root && apt install -y %s %s" % (
            options, " ".join(map(shlex.quote, copied))))
