# The launcher's exit status and messages as a table: outputs that cannot be
# made are refused before the run (2), a run that failed to make them or that
# showed an error box ends with 1, a clean run with 0.
source "$(dirname "$0")/lib/common.sh"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
cd "$WORK"
mkdir -p "$WORK/out" "$WORK/readonly" "$WORK/scriptdir"
touch "$WORK/plainfile"
chmod 555 "$WORK/readonly"
printf '5 key down LEFT\n7 key up LEFT\n6 close\n' >"$WORK/backwards.txt"
printf '5 key down ESCAPE\n' >"$WORK/escape.txt"
# The game without its pictures, in a folder of its own.
mkdir -p "$WORK/bare"
cp "$PILEFALL" "$WORK/bare/pilefall"

failures=0
# expected status | stderr must match (grep -E, empty: anything) | arguments ...
check() {
  local want=$1 pattern=$2; shift 2
  set +e
  "$@" >"$WORK/stdout.txt" 2>"$WORK/stderr.txt"
  local got=$?
  set -e
  if [ "$got" != "$want" ]; then
    echo "FAIL: $*: exit status $got, expected $want; stderr: $(head -c 600 "$WORK/stderr.txt")" >&2
    failures=$((failures + 1))
  elif [ -n "$pattern" ] && ! grep -Eq -- "$pattern" "$WORK/stderr.txt"; then
    echo "FAIL: $*: stderr does not say /$pattern/: $(head -c 600 "$WORK/stderr.txt")" >&2
    failures=$((failures + 1))
  fi
}
run() { check "$@"; }
P="$PILEFALL"
run 0 ""                                     "$P" --headless --frames 5
run 0 ""                                     "$P" --headless --frames 5 --capture 5:"$WORK/out/five.bmp"
run 2 "folder .*missing does not exist"      "$P" --headless --frames 5 --capture 3:"$WORK/missing/x.bmp"
run 2 "plainfile does not exist"             "$P" --headless --frames 5 --capture 3:"$WORK/plainfile/x.bmp"
run 2 "is a folder"                          "$P" --headless --frames 5 --capture 3:"$WORK/out"
run 2 "never shown"                          "$P" --headless --frames 5 --capture 6:"$WORK/out/six.bmp"
run 2 "folder .*missing does not exist"      "$P" --headless --frames 5 --audio-capture "$WORK/missing/a.wav"
run 2 "cannot be used with --no-sound"       "$P" --headless --frames 5 --no-sound --audio-capture "$WORK/out/a.wav"
run 0 ""                                     "$P" --headless --frames 5 --audio-capture "$WORK/out/a.wav"
run 2 "scriptdir: is a folder"               "$P" --headless --frames 5 --script "$WORK/scriptdir"
run 2 "backwards.txt:3: frame 6 comes after frame 7" "$P" --headless --frames 5 --script "$WORK/backwards.txt"
run 2 "cannot open the script"               "$P" --headless --frames 5 --script "$WORK/nothing.txt"
run 1 "frame 20 .* was not written: the run ended after frame [0-9]+" \
                                             "$P" --headless --frames 100 --script "$WORK/escape.txt" --capture 20:"$WORK/out/late.bmp"
run 2 "--record .*folder .*missing does not exist" "$P" --headless --frames 5 --record "$WORK/missing/r.txt"
# A time line is a frame time a recording can hold (at most 10 s), refused past it before the run.
printf '1 time 16000\n2 time 10000000\n3 time 10000001\n' >"$WORK/hour.txt"
run 2 'hour.txt:3: expected "time MICROSECONDS" \(0 to 10000000' "$P" --headless --frames 5 --script "$WORK/hour.txt"
# A bad token is echoed cut: a 10 MB key name gives one short line.
python3 -c "print('5 key down ' + 'Q' * 10_000_000)" >"$WORK/longkey.txt"
run 2 "longkey.txt:1: unknown key name \"Q{40}…\"\$" "$P" --headless --frames 5 --script "$WORK/longkey.txt"
[ "$(wc -c <"$WORK/stderr.txt")" -lt 200 ] ||
  { echo "FAIL: the bad key name was echoed whole ($(wc -c <"$WORK/stderr.txt") bytes)" >&2; failures=$((failures + 1)); }
# No display and no --headless: one line that says so, before anything runs.
run 2 "^[^ ]*pilefall: no display: .*; use --headless for a run without a window$" "$P" --frames 5
[ "$(wc -l <"$WORK/stderr.txt")" = 1 ] ||
  { echo "FAIL: more than one line without a display: $(cat "$WORK/stderr.txt")" >&2; failures=$((failures + 1)); }
DISPLAY=:7391 run 2 "no display: cannot open a window .*; use --headless" "$P" --frames 5
run 2 "backwards.txt:3"                      "$P" --headless --frames 5 --script "$WORK/backwards.txt" --record "$WORK/out/r.txt"
# A recording of a headless run replays to the same frame.
printf '3 key down RIGHT\n4 key up RIGHT\n9 key down DOWN\n40 key up DOWN\n' >"$WORK/moves.txt"
run 0 ""                                     "$P" --headless --frames 50 --script "$WORK/moves.txt" --record "$WORK/out/rec.txt" --capture 50:"$WORK/out/first.bmp"
run 0 ""                                     "$P" --headless --frames 50 --script "$WORK/out/rec.txt" --capture 50:"$WORK/out/again.bmp"
cmp -s "$WORK/out/first.bmp" "$WORK/out/again.bmp" ||
  { echo "FAIL: the replay of a headless recording differs" >&2; failures=$((failures + 1)); }
grep -q "^3 key down RIGHT$" "$WORK/out/rec.txt" && grep -q "^50 time " "$WORK/out/rec.txt" ||
  { echo "FAIL: the recording lacks events or times: $(head "$WORK/out/rec.txt")" >&2; failures=$((failures + 1)); }
if [ "$(id -u)" != 0 ]; then  # root may write anywhere
  run 2 "cannot write in"                    "$P" --headless --frames 5 --capture 3:"$WORK/readonly/x.bmp"
fi
# An error box during the run: exit status 1, the box once per failure, the host path once.
run 1 "bare/bmp/block.bmp"                   "$WORK/bare/pilefall" --headless --frames 3
[ "$(grep -c 'BMPファイルを読み込めません' "$WORK/stderr.txt")" = 2 ] ||
  { echo "FAIL: two missing pictures should show two boxes: $(cat "$WORK/stderr.txt")" >&2; failures=$((failures + 1)); }
[ "$(grep -c "cannot read .*bare/bmp/back.bmp" "$WORK/stderr.txt")" = 1 ] ||
  { echo "FAIL: the host path of back.bmp should be printed once: $(cat "$WORK/stderr.txt")" >&2; failures=$((failures + 1)); }
grep -q "cannot read .*bare/bmp/back.bmp" "$WORK/DEBUG.TXT" ||
  { echo "FAIL: the debug log does not name the missing picture" >&2; failures=$((failures + 1)); }

# The single-instance guard is a windowed run's: a headless run ignores a held lock.
mkdir -p "$OM_RUNTIME_DIR"
exec 9>"$OM_RUNTIME_DIR/mutex-Pilefall%3AOmMutex.lock"
flock -n 9 || fail "cannot take the lock for the guard cases"
run 0 ""                                     "$P" --headless --frames 5 --capture 5:"$WORK/out/guarded.bmp"
[ -s "$WORK/out/guarded.bmp" ] || { echo "FAIL: a headless run gave way to the guard" >&2; failures=$((failures + 1)); }
# A windowed start that finds the guard held by something without a window says so.
if command -v Xvfb >/dev/null; then
  start_xvfb
  run 0 "already running, but it has no window" "$P" --frames 5
  grep -q "brought to the front" "$WORK/stderr.txt" &&
    { echo "FAIL: claims to have raised a window that does not exist" >&2; failures=$((failures + 1)); }
  unset DISPLAY
fi
exec 9>&-

[ "$failures" = 0 ] || fail "$failures case(s) failed"
echo "ok"
