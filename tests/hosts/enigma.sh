# ENiGMA½ for tests/hosts/run: build, set-up, the door's entry, the call.
# Two of its dependencies come as trees too: TELNET_SOCKET_TREE
# (github:NuSkooler/telnet-socket) and NODE_BUFFERS_TREE
# (github:NuSkooler/node-buffers); the rest comes from the npm registry.
HOST_PORT=${HOST_PORT:-28888}

host_build() {
  : "${TELNET_SOCKET_TREE:?TELNET_SOCKET_TREE: github:NuSkooler/telnet-socket}"
  : "${NODE_BUFFERS_TREE:?NODE_BUFFERS_TREE: github:NuSkooler/node-buffers}"
  local w=$SCRATCH/src
  rm -rf "$w" && mkdir -p "$w"
  "$HOSTS_DIR/export_tree.py" "$SOURCE_TREE" "$w/enigma-bbs" | tail -1
  "$HOSTS_DIR/export_tree.py" "$TELNET_SOCKET_TREE" "$w/telnet-socket" | tail -1
  "$HOSTS_DIR/export_tree.py" "$NODE_BUFFERS_TREE" "$w/node-buffers" | tail -1
  python3 - "$w" <<'PY'
import json, sys
w = sys.argv[1]
def edit(path, fn):
    d = json.load(open(path)); fn(d.get('dependencies', {}))
    json.dump(d, open(path, 'w'), indent=2)
def enigma(deps):
    deps['telnet-socket'] = 'file:../telnet-socket'
    if 'fatfs-volume-driver' in deps: deps['fatfs-volume-driver'] = '0.0.4'
edit(w + '/enigma-bbs/package.json', enigma)
edit(w + '/telnet-socket/package.json', lambda d: d.__setitem__('buffers', 'file:../node-buffers'))
PY
  {
    # A file: dependency is a symlink and node resolves its requires from
    # the real path: telnet-socket needs its own node_modules.
    (cd "$w/telnet-socket" && npm install --no-audit --no-fund) &&
    (cd "$w/enigma-bbs" && npm_config_nodedir=/usr npm install --no-audit --no-fund --foreground-scripts)
  } >"$SCRATCH/build.log" 2>&1
}

BBS=$SCRATCH/src/enigma-bbs
SYSOP_REAL="Ann Sysop" SYSOP_LOGIN=annsys SYSOP_PASS=annpass1
# It converts the door's output for a UTF-8 terminal and passes the keys
# typed there as they come: the run's UTF-8 caller (UTF8_CALLER=no leaves it
# out).
UTF8_CALLER=${UTF8_CALLER:-yes}

host_setup() {
  if [ ! -f "$BBS/config/config.hjson" ]; then
    # "oputil.js config new" asks; every default is taken.
    (cd "$BBS" && /usr/bin/python3 - <<'PY'
import os, pty, select, time
pid, fd = pty.fork()
if pid == 0:
    os.execvp('node', ['node', './oputil.js', 'config', 'new'])
seen, end = b'', time.time() + 120
while time.time() < end:
    ready, _, _ = select.select([fd], [], [], 0.7)
    if ready:
        try:
            data = os.read(fd, 4096)
        except OSError:
            break
        if not data:
            break
        seen += data
    else:
        os.write(fd, b'y\r' if b'(y/N)' in seen[-200:] else b'\r')
os.waitpid(pid, 0)
PY
    ) >"$SCRATCH/setup.log" 2>&1 || return 1
  fi
  # Telnet on loopback, at HOST_PORT.
  /usr/bin/python3 - "$BBS/config/config.hjson" "$HOST_PORT" <<'PY'
import re, sys
path, port = sys.argv[1:]
s = open(path).read()
s = re.sub(r'(telnet: \{\n(?:\s*//[^\n]*\n)*\s*port: )\d+(\n)(?:\s*address: [^\n]*\n)?',
           lambda m: m.group(1) + port + m.group(2) + '            address: 127.0.0.1\n', s, 1)
open(path, 'w').write(s)
PY
}

host_install_door() {
  local menu
  menu=$(ls "$BBS"/config/menus/*-doors.hjson) || return 1
  /usr/bin/python3 - "$menu" "$(recipe "enigma door")" "$(recipe "enigma menu")" <<'PY'
import sys
path, door, command = sys.argv[1:]
s = open(path).read()
if 'doorTallybox' not in s:
    s = s.replace('        doorAbracadabraExample: {', door + '\n        doorAbracadabraExample: {', 1)
    s = s.replace('            submit: [\n', '            submit: [\n' + command + '\n', 1)
open(path, 'w').write(s)
PY
}

host_start() {
  (cd "$BBS" && exec node main.js) </dev/null >>"$SCRATCH/bbs.log" 2>&1 &
  SERVER_PIDS=$!
}

# The first account applied for is the sysop's.
host_after_start() {
  [ -f "$SCRATCH/sysop-applied" ] && return 0
  cat >"$RUN/apply.script" <<EOS
expect lOGIN
sleep 1
send \x1b[B
sleep 1
send \r
until NEW USER APPLICATION|\r
send $SYSOP_LOGIN\t
send $SYSOP_REAL\t
send 19800101\t
send F\t
send Testville\t
send none\t
send ann@example.invalid\t
send \t
send $SYSOP_PASS\t
send $SYSOP_PASS\t
sleep 1
send \r
expect smash your keyboard
EOS
  /usr/bin/python3 "$HOSTS_DIR/call.py" "$HOST_PORT" "$RUN/apply.script" "$RUN/apply" &&
    touch "$SCRATCH/sysop-applied"
}

host_login_steps() {
  cat <<EOS
expect lOGIN
sleep 1
send \r
expect PASSW
sleep 1
send $SYSOP_LOGIN\r
sleep 1
send $SYSOP_PASS\r
until newscan|\r
send n
until Main Menu|\r
send d\r
sleep 3
send TB\r
EOS
}

# G: the door ends, ENiGMA½ takes the caller back to its menus.
host_after_g_steps() {
  echo "until cmd:|\r"
}
