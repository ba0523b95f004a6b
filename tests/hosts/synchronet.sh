# Synchronet for tests/hosts/run: build, set-up, the door's entry, the call.
# The public snapshot lacks 3rdp/dist/libmozjs.tgz and cryptlib.zip: stand-ins
# come from MOZJS_TREE (github:jiusi250/mozjs-18.5 at MOZJS_REV, SpiderMonkey
# 1.8.5) and CRYPTLIB_TREE (github:cryptlib/cryptlib at CRYPTLIB_REV, which
# takes all of Synchronet's cryptlib patches).
HOST_PORT=${HOST_PORT:-29523}
MOZJS_REV=${MOZJS_REV:-ffa1320}
CRYPTLIB_REV=${CRYPTLIB_REV:-8ce9f99}

host_build() {
  : "${MOZJS_TREE:?MOZJS_TREE: SpiderMonkey 1.8.5 (github:jiusi250/mozjs-18.5)}"
  : "${CRYPTLIB_TREE:?CRYPTLIB_TREE: cryptlib (github:cryptlib/cryptlib)}"
  local sbbs=$SCRATCH/sbbs third=$SCRATCH/3rdp
  rm -rf "$sbbs" "$third" && mkdir -p "$sbbs" "$third"
  "$HOSTS_DIR/export_tree.py" "$SOURCE_TREE" "$sbbs" | tail -1
  "$HOSTS_DIR/export_tree.py" "$MOZJS_TREE" "$third/js/js-1.8.5" "$MOZJS_REV" | tail -1
  (cd "$third/js" && tar -czf "$sbbs/3rdp/dist/libmozjs.tgz" js-1.8.5)
  "$HOSTS_DIR/export_tree.py" "$CRYPTLIB_TREE" "$third/cl" "$CRYPTLIB_REV" | tail -1
  rm -f "$sbbs/3rdp/dist/cryptlib.zip"
  (cd "$third/cl" && zip -qr "$sbbs/3rdp/dist/cryptlib.zip" .)
  # Without .git the build still wants its git headers.
  printf '#define GIT_HASH "snapshot"\n#define GIT_DATE "unknown"\n#define GIT_TIME 0\n' \
    >"$sbbs/src/sbbs3/git_hash.h"
  echo '#define GIT_BRANCH "snapshot"' >"$sbbs/src/sbbs3/git_branch.h"
  local m="make -C $sbbs/src/sbbs3 RELEASE=1 GIT=NO"
  {
    # The third-party libraries first, one after the other (made together
    # they race to create their common build directory), and the shared
    # ones one at a time: a parallel top-level make races them.
    make -C "$sbbs/src/sbbs3" RELEASE=1 GIT=NO -j"$JOBS" js &&
    make -C "$sbbs/src/sbbs3" RELEASE=1 GIT=NO -j"$JOBS" cl &&
    make -C "$sbbs/src/sbbs3" RELEASE=1 GIT=NO xpdev-mt smblib encode hash ciolib-mt uifc-mt &&
    # The rest in parallel; a race there can leave a half-written library
    # behind, so a failed pass is followed by a serial one without it.
    { $m -j"$JOBS" || { rm -f "$sbbs"/src/sbbs3/gcc.linux.x64.lib.release/*.so && $m; }; } &&
    SBBSEXEC="$sbbs/exec" $m symlinks &&
    make -C "$sbbs/exec" RELEASE=1 BAJAPATH="$sbbs/src/sbbs3/gcc.linux.x64.exe.release/baja"
  } >"$SCRATCH/build.log" 2>&1
}

BBS=$SCRATCH/sbbs
SYSOP_REAL="Sid Keeper" SYSOP_LOGIN=Sidsys SYSOP_PASS=sidpass SYSTEM_PASS=SYSPASS
# SBBS_IO=socket tries the recipe's Socket mode (settings 0x4001).
SBBS_IO=${SBBS_IO:-standard}
# It converts the door's output for a UTF-8 terminal and passes the keys
# typed there as they come: the run's UTF-8 caller (UTF8_CALLER=no leaves it
# out).
UTF8_CALLER=${UTF8_CALLER:-yes}

host_setup() {
  # Loopback only, telnet only, no other servers.
  /usr/bin/python3 - "$BBS/ctrl/sbbs.ini" "$HOST_PORT" <<'PY'
import re, sys
path, port = sys.argv[1:]
s = open(path).read()
def section(name, fn):
    global s
    m = re.search(r'^\[%s\].*?(?=^\[|\Z)' % re.escape(name), s, re.S | re.M)
    s = s[:m.start()] + fn(m.group(0)) + s[m.end():]
section('Global', lambda t: re.sub(r'(?m)^\tInterface = .*$', '\tInterface = 127.0.0.1', t, 1))
def bbs(t):
    for k in ('Telnet', 'RLogin', 'SSH'):
        t = re.sub(r'(?m)^\t%sInterface =.*$' % k, '\t%sInterface = 127.0.0.1' % k, t)
    t = re.sub(r'(?m)^\tTelnetPort = .*$', '\tTelnetPort = ' + port, t)
    t = re.sub(r'(?m)^\tPet(40|80)Port = .*$', r'\tPet\1Port = 0', t)
    t = re.sub(r'(?m)^\tOptions = .*$', '\tOptions = XTRN_MINIMIZED | NO_HOST_LOOKUP', t, 1)
    return t
section('BBS', bbs)
for name in ('Mail', 'FTP', 'Web', 'Services'):
    section(name, lambda t: re.sub(r'(?m)^\tAutoStart = .*$', '\tAutoStart = false', t, 1))
open(path, 'w').write(s)
PY
}

# SBBS_INSTALL=scfg (the default) enters the door as the recipe's steps
# say, in scfg from Synchronet's fresh install, and then holds what scfg
# wrote against the recipe's xtrn.ini section; SBBS_INSTALL=ini writes that
# section instead.
SBBS_INSTALL=${SBBS_INSTALL:-scfg}

host_install_door() {
  recipe "synchronet script" >"$DATA/tallybox.sh" && chmod +x "$DATA/tallybox.sh" || return 1
  local settings=0x4005
  [ "$SBBS_IO" = socket ] && settings=0x4001
  if [ "$SBBS_INSTALL" = scfg ]; then
    scfg_steps >"$RUN/scfg.script"
    /usr/bin/python3 "$HOSTS_DIR/call.py" "env SBBSCTRL=$BBS/ctrl $BBS/exec/scfg -iA" \
      "$RUN/scfg.script" "$RUN/scfg" || { say "scfg did not go as the recipe says: see $RUN/scfg.screens"; return 1; }
    /usr/bin/python3 - "$BBS/ctrl/xtrn.ini" "$(recipe "synchronet xtrn.ini" | sed "s/settings=0x4005/settings=$settings/")" <<'PY'
import re, sys
path, entry = sys.argv[1:]
def keys(text):
    m = re.search(r'(?ms)^\[prog:GAMES:TALLYBOX\]\n(.*?)(?=^\[|\Z)', text)
    if not m:
        return None
    return dict(line.strip().split('=', 1) for line in m.group(1).splitlines() if '=' in line)
wrote, recipe = keys(open(path).read()), keys(entry)
if wrote is None:
    sys.exit('scfg wrote no [prog:GAMES:TALLYBOX] section')
wrong = ['%s: scfg wrote %r, the recipe says %r' % (k, wrote.get(k), v)
         for k, v in recipe.items() if wrote.get(k) != v]
if wrong:
    sys.exit('\n'.join(wrong))
PY
    return
  fi
  /usr/bin/python3 - "$BBS/ctrl/xtrn.ini" "$(recipe "synchronet xtrn.ini" | sed "s/settings=0x4005/settings=$settings/")" <<'PY'
import re, sys
path, entry = sys.argv[1:]
s = open(path).read()
s = re.sub(r'(?ms)^\[prog:GAMES:TALLYBOX\].*?(?=^\[)', '', s)
# Among the programs, before the next section's (Synchronet's own start-up
# may rewrite this file and drop or reorder entries).
m = re.search(r'(?m)^\[(prog:OPERATOR:|event:|native:)', s)
at = m.start() if m else len(s)
s = s[:at] + entry + s[at:]
open(path, 'w').write(s)
PY
}

# The recipe's steps in scfg, key by key: an option is reached with the
# arrow keys and opened with Enter, a Yes/No answered by its letter.
pick() {
  printf 'choose %s\n' "$1"
}
scfg_steps() {
  cat <<'EOS'
expect New install detected
send \r
expect Setup Wizard
sleep 1
send \x1b
expect abort the Setup Wizard
send A
sleep 0.5
send \r
expect External Programs
EOS
  pick "External Programs"
  echo "expect Online Programs (Doors)"
  pick "Online Programs (Doors)"
  echo "expect Games"
  pick "Games"
  echo "expect Online Programs..."
  pick "Online Programs..."
  cat <<'EOS'
expect Games Programs
send \x05
sleep 0.5
send \r
expect Program Name
send Tallybox\r
expect TALLYBOX
send \r
expect Games Programs
EOS
  pick "Tallybox"
  echo "expect Start-up Directory"
  pick "Start-up Directory"
  printf 'send %s\\r\n' "$DATA"
  pick "Command Line"
  printf 'send %s\\r\n' "$DATA/tallybox.sh"
  pick "Multiple Concurrent Users"
  printf 'send Y\nsleep 0.5\nsend \\r\n'
  pick "Native Executable"
  printf 'send Y\nsleep 0.5\nsend \\r\nexpect Socket\n'
  pick "I/O Method"
  if [ "$SBBS_IO" = socket ]; then
    pick "Socket"
  else
    pick "Standard"
    cat <<'EOS'
expect Program Uses WWIV Color Codes
send N
sleep 0.5
send \r
expect Echo Keyboard Input
send Y
sleep 0.5
send \r
EOS
  fi
  cat <<'EOS'
expect Translate Character Set
send Y
sleep 0.5
send \r
EOS
  pick "Use Shell or New Context"
  printf 'send N\nsleep 0.5\nsend \\r\n'
  pick "BBS Drop File Type"
  pick "Mystic"
  cat <<'EOS'
expect Use Real Names
send N
sleep 0.5
send \r
expect Lowercase Filename
send N
sleep 0.5
send \r
EOS
  pick "Place Drop File In"
  pick "Node Directory"
  cat <<'EOS'
until Save Changes|\x1b
send Y
sleep 0.5
send \r
until Exit SCFG|\x1b
send Y
sleep 0.5
send \r
closed
EOS
}

host_start() {
  (cd "$BBS" && SBBSCTRL=$BBS/ctrl exec ./exec/sbbs) </dev/null >>"$SCRATCH/bbs.log" 2>&1 &
  SERVER_PIDS=$!
}

# The first account is the sysop's (the system password is asked).
host_after_start() {
  [ -f "$SCRATCH/sysop-applied" ] && return 0
  cat >"$RUN/apply.script" <<EOS
expect Login:
send New\r
expect SY:
send $SYSTEM_PASS\r
expect automatic terminal type detection
send \r
expect BACKSPACE
send \b
expect mouse reporting
send \r
expect IBM extended ASCII
send \r
expect full name or alias
send \b\b\b\b\b\b\b\b\b\b$SYSOP_LOGIN\r
expect full real name
send $SYSOP_REAL\r
expect handle or call-sign
send \r
expect location
send \r
expect gender
send M
expect birthday
send 01011980
sleep 1
send \r
expect Network mail address
send sid@example.invalid\r
expect Forward personal e-mail
send \r
expect Is the above information correct
send \r
until Enter a different password|\r
send Y
expect New password
send $SYSOP_PASS\r
expect for verification
send $SYSOP_PASS\r
until Create Guest|Q
send \r
until Search all groups|\r
send N
expect Main
EOS
  /usr/bin/python3 "$HOSTS_DIR/call.py" "$HOST_PORT" "$RUN/apply.script" "$RUN/apply" || return 1
  touch "$SCRATCH/sysop-applied"
}

host_login_steps() {
  cat <<EOS
expect Login:
send $SYSOP_LOGIN\r
expect Password
send $SYSOP_PASS\r
expect SY:
send $SYSTEM_PASS\r
until Search all groups|\r
send N
expect Main
send X
expect Select External Program Section
send 2
until Games External Programs|\r
expect Tallybox
send 2
EOS
}

# G: the door asks Synchronet to hang up (hangup.now), in either mode.
host_after_g_steps() {
  echo "closed"
}
