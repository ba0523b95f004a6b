"""A systemd unit's command, started as systemd would start it, on a machine
where systemd is not running: the unit file and its drop-ins read as
systemd reads them, the command run with the unit's user, group, its
user's groups and SupplementaryGroups (or a user of its own for
DynamicUser), its UMask and Environment, and the
file-system sandbox its ProtectSystem, ReadWritePaths, ProtectHome and
PrivateTmp describe (mounts in a namespace of its own), without
capabilities when CapabilityBoundingSet is empty, and with NoNewPrivileges.

What differs from systemd: the system-call filter, PrivateDevices, the
Restrict* and the kernel Protect* settings are not applied; there is no
cgroup, journal or restart on failure. None of them decides where the
program may write or as whom it runs."""
import glob
import os
import shlex

DYNAMIC_ID = 61184
SANDBOX_KEYS = ("ExecStart", "User", "Group", "SupplementaryGroups", "UMask", "Environment",
                "ReadWritePaths", "ProtectSystem", "ProtectHome", "PrivateTmp",
                "NoNewPrivileges", "CapabilityBoundingSet", "ConditionPathExists",
                "SuccessExitStatus", "DynamicUser")


def read_unit(root, name):
    """The settings of unit `name` under the system root `root`: each key's
    values in order, the unit file's first, then its drop-ins' (a key set
    to nothing empties the list, as in systemd)."""
    files = [os.path.join(root, "lib/systemd/system", name)]
    drop_ins = {}
    for directory in ("lib/systemd/system", "etc/systemd/system"):
        for path in glob.glob(os.path.join(root, directory, name + ".d", "*.conf")):
            drop_ins[os.path.basename(path)] = path  # /etc wins over /lib
    files += [drop_ins[k] for k in sorted(drop_ins)]
    settings = {}
    for path in files:
        for line in open(path):
            line = line.strip()
            if not line or line[0] in "#;[" or "=" not in line:
                continue
            key, value = (part.strip() for part in line.split("=", 1))
            if value == "":
                settings[key] = []
            else:
                settings.setdefault(key, []).append(value)
    return settings


def condition_met(root, settings):
    return all(os.path.exists(os.path.join(root, p.lstrip("/")))
               for p in settings.get("ConditionPathExists", []))


def script(settings, root):
    """The shell scripts that set the sandbox up (run as root in a mount
    namespace of its own, before the chroot into `root`) and run the
    command (inside)."""
    setup, lines = [], ["set -e"]
    dynamic = settings.get("DynamicUser", ["no"])[-1] == "yes"
    if dynamic:
        # A user of its own, made for the run: what DynamicUser implies.
        for key, value in (("ProtectSystem", "strict"), ("ProtectHome", "read-only"),
                           ("PrivateTmp", "yes")):
            settings.setdefault(key, [value])
    q = lambda path: shlex.quote(os.path.join(root, path.lstrip("/")).rstrip("/"))  # noqa: E731
    strict = settings.get("ProtectSystem", ["no"])[-1]
    writable = [p for v in settings.get("ReadWritePaths", []) for p in v.split()]
    if strict in ("strict", "full", "yes"):
        setup.append("mount --rbind %s %s" % (q("/"), q("/")))
        for path in writable:
            optional = path.startswith("-")
            path = path.lstrip("-")
            bind = "mount --bind %s %s" % (q(path), q(path))
            setup.append("{ [ -e %s ] && %s || true; }" % (q(path), bind) if optional else bind)
        if strict == "strict":
            setup += ["mount -o remount,bind,ro %s" % q("/"),
                      "mount -o remount,bind,ro %s" % q("/run")]
        else:
            read_only = ["/usr", "/boot"] + (["/etc"] if strict == "full" else [])
            for path in read_only:
                setup.append("{ mount --bind %s %s && mount -o remount,bind,ro %s; } || true"
                             % (q(path), q(path), q(path)))
    if settings.get("ProtectHome", ["no"])[-1] in ("yes", "read-only", "tmpfs"):
        setup += ["mount -t tmpfs -o ro,mode=0755 tmpfs %s" % q("/home"),
                  "mount -t tmpfs -o ro,mode=0700 tmpfs %s" % q("/root")]
    if settings.get("PrivateTmp", ["no"])[-1] == "yes":
        setup += ["mount -t tmpfs -o mode=1777 tmpfs %s" % q("/tmp"),
                  "mount -t tmpfs -o mode=1777 tmpfs %s" % q("/var/tmp")]
    for value in settings.get("Environment", []):
        for assignment in shlex.split(value):
            lines.append("export " + shlex.quote(assignment))
    lines.append("umask " + settings.get("UMask", ["0022"])[-1])
    user = settings.get("User", ["root"])[-1]
    group = settings.get("Group", [""])[-1]
    extra = [g for v in settings.get("SupplementaryGroups", []) for g in v.split()]
    groups = ["$(getent group %s | cut -d: -f3)" % shlex.quote(g) for g in extra]
    if dynamic:
        # The first id of systemd's range for dynamic users, known to nobody.
        user = group = str(DYNAMIC_ID)
    else:
        groups.insert(0, '$(id -G %s | tr " " ",")' % shlex.quote(user))
    setpriv = ["setpriv", "--reuid=" + shlex.quote(user),
               "--regid=" + (shlex.quote(group) if group else "$(id -g %s)" % shlex.quote(user)),
               '--groups="%s"' % ",".join(groups) if groups else "--clear-groups"]
    if settings.get("NoNewPrivileges", ["no"])[-1] == "yes":
        setpriv.append("--no-new-privs")
    if settings.get("CapabilityBoundingSet", None) == []:
        setpriv += ["--bounding-set=-all", "--inh-caps=-all"]
    command = settings["ExecStart"][-1].lstrip("-@+!")
    lines.append("exec %s %s" % (" ".join(setpriv), command))
    return " && ".join(setup), "\n".join(lines)


def success(settings, status):
    codes = [0] + [int(c) for v in settings.get("SuccessExitStatus", []) for c in v.split()
                   if c.isdigit()]
    return status in codes
