# A fresh clone's build is served by the compiler cache kept on the machine:
# the cache sees a source's bytes and its options (paths inside the tree made
# relative), so a clone's own path may reach one small source only
# (tests/support/dirs.cpp), never the options or the text of any other. The
# clang build compiles CP932 copies of the sources: their #line must not name
# the clone either, and must still lead from the build folder to the original.
source "$(dirname "$0")/lib/common.sh"

# Every object of the test build whose definitions or flags hold the tree's path.
objects_with_path() {  # build.ninja
  awk -v dir="$SOURCE_DIR" '
    /^build [^:]*\.o:/ { object = $2; sub(/:$/, "", object) }
    /^  (DEFINES|FLAGS) = / && index($0, dir) { print object }' "$1" | sort -u
}
with_path=$(objects_with_path "$BUILD_DIR/build.ninja")
[ "$with_path" = "tests/CMakeFiles/om_tests.dir/support/dirs.cpp.o" ] ||
  fail "sources compiled with the clone's path in their options (expected only tests/support/dirs.cpp): $with_path"

# The clang build's copies: only made, not compiled. In the build folder, as
# the test command's builds are (the cache makes paths inside the tree relative).
if command -v clang++ >/dev/null; then
  clang_build="$BUILD_DIR/clone-cache-clang"
  rm -rf "$clang_build"
  trap 'rm -rf "$clang_build"; cleanup' EXIT
  CXX=clang++ cmake -S "$SOURCE_DIR" -B "$clang_build" -G Ninja -DCMAKE_BUILD_TYPE=Debug >"$WORK/configure.log" 2>&1 ||
    fail "clang configure failed: $(tail -20 "$WORK/configure.log")"
  cmake --build "$clang_build" --target om_cp932_copies >"$WORK/build.log" 2>&1 ||
    fail "the CP932 copies were not made: $(tail -20 "$WORK/build.log")"
  copies=$(find "$clang_build/cp932" -name '*.cpp' | wc -l)
  [ "$copies" -ge 50 ] || fail "only $copies CP932 copies were made"
  # (A build outside the tree reaches the originals by a path through it.)
  case $BUILD_DIR/ in "$SOURCE_DIR"/*) in_tree=yes ;; *) in_tree="" ;; esac
  naming=$( (grep -rl '^#line 1 "/' "$clang_build/cp932"; [ -z "$in_tree" ] || grep -rlF "$SOURCE_DIR" "$clang_build/cp932") || true)
  [ -z "$naming" ] || fail "copies that name the clone's path: $(echo "$naming" | head -3)"
  # Diagnostics and debuggers resolve the name from the build folder, where Ninja runs the compiler.
  copy="$clang_build/cp932/src/text/text_box.cpp"
  named=$(sed -n '1s/^#line 1 "\(.*\)"$/\1/p' "$copy")
  [ -n "$named" ] || fail "$copy does not begin with a #line: $(head -1 "$copy")"
  (cd "$clang_build" && cmp -s "$named" "$SOURCE_DIR/src/text/text_box.cpp") ||
    fail "the #line of $copy ($named) does not lead from the build folder to the original"
else
  echo "clang++ missing: the CP932 copies were not checked"
fi
echo "ok"
