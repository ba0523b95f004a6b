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
