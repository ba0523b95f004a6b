# Magicka for tests/hosts/run: build, set-up, the door's entry, the call.
HOST_PORT=${HOST_PORT:-29023}

host_build() {
  local src=$SCRATCH/src
  rm -rf "$src" && mkdir -p "$src"
  "$HOSTS_DIR/export_tree.py" "$SOURCE_TREE" "$src" | tail -1
  # Callers on loopback only.
  sed -i -e 's/s_addr = INADDR_ANY/s_addr = htonl(INADDR_LOOPBACK)/' \
         -e 's/sin6_addr = in6addr_any/sin6_addr = in6addr_loopback/' "$src/src/main.c"
  make -C "$src/src" -f Makefile.linux -j"$JOBS" magicka >"$SCRATCH/build.log" 2>&1
}
