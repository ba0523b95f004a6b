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
