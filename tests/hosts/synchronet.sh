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
    # The third-party libraries first and the shared ones one at a time: a
    # parallel top-level make races them.
    make -C "$sbbs/src/sbbs3" RELEASE=1 GIT=NO -j"$JOBS" js cl &&
    make -C "$sbbs/src/sbbs3" RELEASE=1 GIT=NO xpdev-mt smblib encode hash ciolib-mt uifc-mt &&
    # The rest in parallel; a race there can leave a half-written library
    # behind, so a failed pass is followed by a serial one without it.
    { $m -j"$JOBS" || { rm -f "$sbbs"/src/sbbs3/gcc.linux.x64.lib.release/*.so && $m; }; } &&
    SBBSEXEC="$sbbs/exec" $m symlinks &&
    make -C "$sbbs/exec" RELEASE=1 BAJAPATH="$sbbs/src/sbbs3/gcc.linux.x64.exe.release/baja"
  } >"$SCRATCH/build.log" 2>&1
}
