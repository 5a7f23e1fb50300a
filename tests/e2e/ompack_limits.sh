# ompack at the limits of memory and size. A 3 GB pack checked by a tool that
# may use a few hundred MB is refused with its reason, read in pieces; a check
# that needs more memory than there is ends with a message and status 1, not an
# abort; 10^5 entries of one name are reported in one line.
# Memory limits are a default build's: the sanitizers reserve terabytes of
# address space (so `ulimit -v` stops them before main) and end the program
# themselves when an allocation fails, so under a sanitizer build the tool is
# built once more, without them, beside it (kept, so a rerun builds only what
# changed). The sanitized tool meets the large packs under its allocator's own
# limit.
source "$(dirname "$0")/lib/common.sh"
OMPACK="$BUILD_DIR/tools/ompack/ompack"
cd "$WORK"

cache() { sed -n "s/^$1:[A-Z]*=//p" "$BUILD_DIR/CMakeCache.txt"; }
if [ "$(cache CMAKE_BUILD_TYPE)" = Sanitize ]; then
  SANITIZED=1
  PLAIN_DIR="$BUILD_DIR/ompack-default"
  launcher=()
  [ -n "$(cache CMAKE_CXX_COMPILER_LAUNCHER)" ] &&
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER="$(cache CMAKE_CXX_COMPILER_LAUNCHER)"
              -DCMAKE_C_COMPILER_LAUNCHER="$(cache CMAKE_C_COMPILER_LAUNCHER)")
  { cmake -S "$SOURCE_DIR" -B "$PLAIN_DIR" -G "$(cache CMAKE_GENERATOR)" -DCMAKE_CXX_COMPILER="$(cache CMAKE_CXX_COMPILER)" \
      -DCMAKE_C_COMPILER="$(cache CMAKE_C_COMPILER)" "${launcher[@]}" &&
    cmake --build "$PLAIN_DIR" --target ompack -j 4; } >"$WORK/plain-build.log" 2>&1 ||
    fail "the default build of ompack failed: $(tail -20 "$WORK/plain-build.log")"
  PLAIN="$PLAIN_DIR/tools/ompack/ompack"
else
  SANITIZED=0
  PLAIN="$OMPACK"
fi

# Runs a command with its address space limited to $1 KB; its output in out.txt,
# its status in $status.
limited() {
  local kb=$1
  shift
  set +e
  (ulimit -v "$kb" && exec "$@") >out.txt 2>&1
  status=$?
  set -e
}
says() { grep -q -- "$1" out.txt || fail "$2: expected \"$1\", got: $(head -c 2000 out.txt)"; }

# 1. 3 GB of zeros (sparse: no disk used) under a 300 MB limit: damaged at the first name.
truncate -s 3G zeros.pak
for command in verify list "extract zeros.pak out --pictures"; do
  set -- $command
  [ $# = 1 ] && set -- "$1" zeros.pak
  limited 300000 "$PLAIN" "$@"
  expect_status 1 $status "ompack $* of a 3 GB pack under a 300 MB limit"
  says "the entry at byte 4 has a name of 0 bytes" "ompack $*"
done
if [ "$SANITIZED" = 1 ]; then
  # The sanitized tool under its allocator's limit of 64 MB for one allocation (it ends the program beyond it).
  set +e
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:max_allocation_size_mb=64:allocator_may_return_null=0" \
    "$OMPACK" verify zeros.pak >out.txt 2>&1
  status=$?
  set -e
  expect_status 1 $status "the sanitized ompack verify of a 3 GB pack with allocations of at most 64 MB"
  says "the entry at byte 4 has a name of 0 bytes" "the sanitized ompack verify"
fi

# 2. Four million different names (52 MB): the names verify counts take more than a
#    200 MB limit holds. A message and status 1, not std::bad_alloc's abort (134).
python3 - <<'PY'
with open("names.pak", "wb") as f:
    f.write(b"".join(b"\0\0\0\0" + b"N%07d\0" % i for i in range(4_000_000)))
PY
limited 200000 "$PLAIN" verify names.pak
expect_status 1 $status "ompack verify of 4,000,000 names under a 200 MB limit"
says "^ompack: out of memory" "ompack verify of 4,000,000 names"
grep -q "intact" out.txt && fail "a check that ran out of memory still says intact"
# Without the limit the same pack is intact.
"$PLAIN" verify names.pak >out.txt 2>&1 || fail "4,000,000 names without a limit: $(head -c 2000 out.txt)"
says "names.pak: picture pack, 4000000 entries, structure intact" "4,000,000 names without a limit"

# 3. 10^5 entries of one name (a 1.3 MB pack): one line for the name, one for the pack.
#    The output is cut at 1 MB, so a report of every pair (5 * 10^9 lines) ends at once.
python3 - <<'PY'
with open("same.pak", "wb") as f:
    f.write((b"\1\0\1\0" + b"SAME.BMP\0" + b"\x21\x04") * 100_000)
PY
set +e
"$OMPACK" verify same.pak 2>&1 | head -c 1000000 >out.txt
set -e
printf '  SAME.BMP: 100000 entries of this name (the first one is loaded)\nsame.pak: picture pack, 100000 entries, structure intact\n' >expected.txt
cmp -s out.txt expected.txt || fail "10^5 entries of one name: $(wc -c <out.txt) bytes of output: $(head -c 400 out.txt)"
echo "ok"
