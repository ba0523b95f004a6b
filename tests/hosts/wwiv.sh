# WWIV 5 for tests/hosts/run: build, set-up, the door's chain, the call.
# Extra source: MY_BASIC_TREE (github:paladin-t/my_basic; the snapshot's
# deps/my_basic is an empty submodule) at MY_BASIC_REV.
HOST_PORT=${HOST_PORT:-29323}
MY_BASIC_REV=${MY_BASIC_REV:-c760befb1366f94e745d96e8941978d747848a66}

host_build() {
  : "${MY_BASIC_TREE:?MY_BASIC_TREE: a my_basic tree or git directory (github:paladin-t/my_basic)}"
  local src=$SCRATCH/src
  rm -rf "$src" && mkdir -p "$src"
  "$HOSTS_DIR/export_tree.py" "$SOURCE_TREE" "$src" | tail -1
  "$HOSTS_DIR/export_tree.py" "$MY_BASIC_TREE" "$src/deps/my_basic" "$MY_BASIC_REV" | tail -1
  # Debian's cereal has no bundled rapidjson; WWIV includes it from there.
  mkdir -p "$src/build/shim/cereal/external"
  ln -sfn /usr/include/rapidjson "$src/build/shim/cereal/external/rapidjson"
  # Callers on loopback only.
  sed -i 's/my_addr.sin_addr.s_addr = INADDR_ANY/my_addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK)/' \
    "$src/core/net.cpp"
  cmake -S "$src" -B "$src/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE= \
    -DWWIV_BUILD_TESTS=OFF -DCMAKE_CXX_FLAGS="-I$src/build/shim" \
    -DCMAKE_CXX_STANDARD_LIBRARIES=-lcpp-httplib >"$SCRATCH/cmake.log" 2>&1 || return 1
  cmake --build "$src/build" -j"$JOBS" --target bbs wwivconfig wwivd >"$SCRATCH/build.log" 2>&1
}

BBS=$SCRATCH/bbs
SYSOP_REAL="Wilma Sysop" SYSOP_LOGIN="WILMA" SYSOP_PASS=wilmapw1 SYSTEM_PASS=SYSOP

host_setup() {
  if [ ! -f "$BBS/config.json" ]; then
    # What install.sh and the release archives would do.
    mkdir -p "$BBS" || return 1
    local d
    for d in data inifiles gfiles menus scripts zip-city regions; do
      (cd "$SCRATCH/src/install/$d" && zip -qr "$BBS/$d.zip" .) || return 1
    done
    cp "$SCRATCH"/src/build/bbs/bbs "$SCRATCH"/src/build/wwivconfig/wwivconfig \
       "$SCRATCH"/src/build/wwivd/wwivd "$BBS/" || return 1
    (cd "$BBS" && TERM=xterm /usr/bin/python3 -c '
import os, pty, sys
pid, fd = pty.fork()
if pid == 0:
    os.execv("./wwivconfig", ["./wwivconfig", "--initialize"])
while True:
    try:
        if not os.read(fd, 4096): break
    except OSError:
        break
os.waitpid(pid, 0)') >"$SCRATCH/setup.log" 2>&1 || return 1
  fi
  /usr/bin/python3 - "$BBS/data/wwivd.json" "$HOST_PORT" <<'PY'
import json, sys
path, port = sys.argv[1:]
c = json.load(open(path))
w = c['wwivd']
w.update(telnet_port=int(port), ssh_port=-1, http_port=-1, binkp_port=-1,
         do_beginday_event=False)
w['blocking'].update(use_dns_rbl=False, auto_blocklist=False)
json.dump(c, open(path, 'w'), indent=4)
PY
}

host_start() {
  (cd "$BBS" && exec ./wwivd) </dev/null >>"$SCRATCH/bbs.log" 2>&1 &
  SERVER_PIDS=$!
}

# WWIV's command-line field holds 79 characters: the test's paths go
# through short links.
LINKS=${WWIV_LINKS:-/tmp/tbwwiv}
# WWIV_IO=socket tries the recipe's DOOR32 (Socket) mode, with -LINESOCKET.
WWIV_IO=${WWIV_IO:-stdio}
LINE_SWITCH_FILE=$BBS/data/chains.json
RECIPE_PATHS=

recipe_line() {
  mkdir -p "$LINKS" && ln -sfn "$TALLYBOX_BIN" "$LINKS/t" && ln -sfn "$DATA" "$LINKS/d"
  local switch=-LINESTDIO
  [ "$WWIV_IO" = socket ] && switch=-LINESOCKET
  /usr/bin/python3 "$HOSTS_DIR/recipe.py" "$REPO/docs/bbs-setup.md" "wwiv filename" \
    "/usr/bin/tallybox=$LINKS/t" "/var/lib/tallybox=$LINKS/d" "-LINESTDIO=$switch"
}

host_install_door() {
  local line
  line=$(recipe_line) || return 1
  [ ${#line} -le 79 ] || { say "the chain line is ${#line} characters, WWIV holds 79"; return 1; }
  # The chain is entered through the BBS after it starts; start clean.
  [ -f "$BBS/data/chains.json" ] && printf '{\n    "version": 1,\n    "chains": []\n}\n' >"$BBS/data/chains.json"
  return 0
}

# Early keys are lost while WWIV sizes the terminal.
intro_steps() {
  cat <<'EOS'
sleep 5
until NN:|\r
EOS
}

host_after_start() {
  if [ ! -f "$SCRATCH/sysop-applied" ]; then
    { intro_steps; cat <<EOS
send NEW\r
until Create a new user account|\r
send Y
expect How wide
send \r
expect How tall
send \r
expect A) Name
send $SYSOP_LOGIN\r
expect B) Real Name
send $SYSOP_REAL\r
expect C) Birth Date
send 01/01/1980\r
expect D) Voice Phone
send 555-555-5555\r
expect E) Data Phone
send 555-555-5555\r
expect F) Callsign
send \r
expect G) Sex
send F
expect H) Country
send \r
expect I) ZIP
send 90210\r
expect J) Street
send 1 Main St\r
expect M) Internet Mail
send wilma@example.invalid\r
expect computer type
send 1\r
expect Item to change
send Q
expect different password
send Y
expect new password
send $SYSOP_PASS\r
expect PW:
send $SYSOP_PASS\r
expect /S at the start
send hello\r
send /S\r
expect Copy this mail
send N
expect Attach a file
send N
until Read your mail now?|\r
send N
expect Scan All
send N
expect [General]
EOS
      logoff_steps; } >"$RUN/apply.script"
    /usr/bin/python3 "$HOSTS_DIR/call.py" "$HOST_PORT" "$RUN/apply.script" "$RUN/apply" || return 1
    # WWIV writes the first user's sysop level when the call ends: only then
    # is the account one every later login can rely on.
    local _
    for _ in $(seq 1 30); do
      [ "$(user_level 1)" = 255 ] && break
      sleep 1
    done
    [ "$(user_level 1)" = 255 ] || { say "user 1 has level $(user_level 1), not 255"; return 1; }
    touch "$SCRATCH/sysop-applied"
    wait_node_gone || return 1
  fi
  # The recipe's chain, typed into //CE as the recipe says.
  { host_login_menu_steps; cat <<EOS
send //CE\r
expect SY:
send $SYSTEM_PASS\r
expect Chains:
send I
expect Insert before which chain
send \$\r
expect Editing Chain
send A
expect New Description?
send \b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\bTallybox\r
expect Description  : Tallybox
send B
expect Enter Command Line
send \b\b\b$(recipe_line)\r
expect Filename     : TASK
$(if [ "$WWIV_IO" = socket ]; then echo "expect Exec Mode    : DOOR32"; else
  printf 'send E\nexpect Exec Mode    : STDIO\n'; fi)
send H
expect Multi user   : Yes
send Q
expect Chains:
send Q
expect [General]
EOS
    logoff_steps; } >"$RUN/chain.script"
  /usr/bin/python3 "$HOSTS_DIR/call.py" "$HOST_PORT" "$RUN/chain.script" "$RUN/chain" &&
    wait_node_gone
}

# A proper log-off from the main menu: WWIV's logoff screen, O again.
logoff_steps() {
  cat <<'EOS'
send O
until Time on|O
closed
EOS
}

# The security level of user NUMBER in data/user.lst (1024-byte records,
# user n at record n, the level at byte 584).
user_level() {
  /usr/bin/python3 - "$BBS/data/user.lst" "$1" <<'PY'
import sys
path, number = sys.argv[1], int(sys.argv[2])
try:
    with open(path, 'rb') as f:
        f.seek(number * 1024 + 584)
        level = f.read(1)
except OSError:
    level = b''
print(level[0] if level else 'none')
PY
}

# wwivd takes one session per address: the next call waits until the node
# of the last one has ended.
wait_node_gone() {
  local _ pid
  for _ in $(seq 1 30); do
    pid=
    for pid in $(descendants "$SERVER_PIDS"); do
      [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = bbs ] && break
      pid=
    done
    [ -z "$pid" ] && return 0
    sleep 1
  done
  say "WWIV's node $pid is still running 30 s after its call ended"
  return 1
}

host_between_calls() {
  wait_node_gone
}

host_login_menu_steps() {
  intro_steps
  cat <<EOS
send $SYSOP_LOGIN\r
expect PW:
send $SYSOP_PASS\r
expect SY:
send $SYSTEM_PASS\r
until Read your mail now?|\r
send N
expect Scan All
send N
expect [General]
EOS
}

host_login_steps() {
  host_login_menu_steps
  cat <<'EOS'
send .
expect Which Chain
send 1
EOS
}

# STDIO: after G WWIV's chain list again, the call goes on; on its socket
# the door ends the call.
host_after_g_steps() {
  if [ "$WWIV_IO" = socket ]; then echo "closed"; else echo "expect Which Chain"; fi
}
