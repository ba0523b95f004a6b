"""--help and --version of every program `cmake --install` installs: exit 0,
the usage on standard output naming every command, option and exit code the
program's manual page lists (and no exit code it does not), the version, and
nothing created in the current directory, the data directory or $HOME. The
list of programs is what the install puts in bin/, so a new program is
checked from its first build."""
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77

# Programs whose --help is known to fall short and is being mended elsewhere:
# their failures are reported and do not fail the test. Once one passes, the
# test says so; take it off the list then.
PENDING = set()


def roff_sections(page):
    """The manual page's sections by name, as lists of source lines."""
    sections, name = {}, None
    for line in page.splitlines():
        if line.startswith(".SH "):
            name = line[4:].strip().strip('"')
            sections[name] = []
        elif name:
            sections[name].append(line)
    return sections


def unescape(token):
    return token.replace("\\-", "-").strip('"')


def documented(page, program):
    """(commands, options, exit codes) the manual page lists."""
    sections = roff_sections(page)
    commands, options = set(), set()
    for line in sections.get("SYNOPSIS", []):
        macro, _, rest = line.partition(" ")
        for token in map(unescape, rest.split()):
            if token.startswith("-"):
                options.add(token)
            elif macro in (".B", ".BR") and token not in (program, "|", "") \
                    and re.fullmatch(r"[A-Za-z]+", token):
                commands.add(token)
    options -= {"--help", "--version"}
    lines = page.splitlines()
    for k, line in enumerate(lines[:-1]):
        following = lines[k + 1]
        if line == ".TP" and re.match(r"\.BI? \\-", following):
            options.add(unescape(following.split()[1]).rstrip("="))
    codes = set()
    for name in ("EXIT STATUS", "ERRORLEVELS"):
        text = sections.get(name, [])
        codes |= {int(m) for line in text for m in re.findall(r"^\.B (\d+)$", line)}
        codes |= exit_codes(" ".join(line for line in text if not line.startswith(".")))
    return commands, options, codes


def exit_codes(text):
    """The numbers that begin an item of an exit-code list ("0 done; 1 ...")."""
    return {int(n) for n in re.findall(r"(?:^|[:;])\s*(\d+)\b", text)}


def named(text, word):
    return re.search(r"(?<![\w-])%s(?![A-Za-z-])" % re.escape(word), text) is not None


def check_program(program, bin_dir, man_root, version_seen):
    problems = []
    pages = [os.path.join(root, f) for root, _, files in os.walk(man_root) for f in files
             if re.fullmatch(re.escape(program) + r"\.\d\.gz", f)]
    if len(pages) != 1:
        return ["%s: %d manual pages installed" % (program, len(pages))]
    page = gzip.open(pages[0], "rt", encoding="utf-8").read()
    if not all(named(page.replace("\\-", "-"), o) for o in ("--help", "--version")):
        problems.append("%s: the manual page does not name --help and --version" % program)
    commands, options, codes = documented(page, program)

    scratch = tempfile.mkdtemp(prefix="tally-help-")
    dirs = {d: os.path.join(scratch, d) for d in ("cwd", "data", "home")}
    for d in dirs.values():
        os.mkdir(d)
    env = dict(os.environ, TALLY=dirs["data"], HOME=dirs["home"])
    env.pop("tally", None)
    out = {}
    for arg in ("--help", "--version"):
        run = subprocess.run([os.path.join(bin_dir, program), arg], cwd=dirs["cwd"], env=env,
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, timeout=30)
        out[arg] = run.stdout.decode("utf-8", "replace")
        if run.returncode != 0 or run.stderr:
            problems.append("%s %s: exit %d, standard error %r" % (program, arg, run.returncode,
                                                                   run.stderr[:200]))
    left = {d: os.listdir(path) for d, path in dirs.items() if os.listdir(path)}
    if left:
        problems.append("%s: --help/--version left %r" % (program, left))
    shutil.rmtree(scratch)

    version = re.fullmatch(re.escape(program) + r" \(Tallybox\) (\S+)\n", out["--version"])
    if not version:
        problems.append("%s --version: %r" % (program, out["--version"]))
    else:
        version_seen.add(version.group(1))
    usage = out["--help"]
    if not usage.startswith("Usage: " + program + " "):
        problems.append("%s --help does not begin with its usage line: %r" % (program, usage[:80]))
    for word in sorted(commands | options):
        if not named(usage, word):
            problems.append("%s --help leaves out %s" % (program, word))
    listed = re.search(r"(?:Exit codes|Errorlevels):(.*)", usage, re.S)
    told = exit_codes(listed.group(1)) if listed else set()
    if told != codes:
        problems.append("%s --help gives exit codes %s, the manual page %s"
                        % (program, sorted(told), sorted(codes)))
    return problems


def main():
    build = os.environ.get("TALLY_BUILD_DIR")
    cmake = os.environ.get("TALLY_CMAKE") or shutil.which("cmake")
    if not build or not cmake:
        print("SKIPPED: needs TALLY_BUILD_DIR and cmake")
        return SKIP
    root = tempfile.mkdtemp(prefix="tally-install-")
    installed = subprocess.run([cmake, "--install", build, "--prefix", "/usr"],
                               env=dict(os.environ, DESTDIR=root), stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True)
    if installed.returncode != 0:
        print("FAIL cmake --install: %s" % installed.stdout[-800:])
        return 1
    bin_dir = os.path.join(root, "usr", "bin")
    programs = sorted(os.listdir(bin_dir))
    failed, versions = False, set()
    for program in programs:
        problems = check_program(program, bin_dir, os.path.join(root, "usr", "share", "man"),
                                 versions)
        pending = program in PENDING
        for p in problems:
            print(("PENDING " if pending else "FAIL ") + p)
        if not problems:
            print("ok   %s --help and --version" % program
                  + ("  (passes now: take it off PENDING)" if pending else ""))
        failed = failed or (problems and not pending)
    if len(versions) > 1:
        print("FAIL the programs give different versions: %s" % sorted(versions))
        failed = True
    shutil.rmtree(root)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
