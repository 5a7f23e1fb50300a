# The launcher as a user meets it: help, bad options, scripts, headless runs.
source "$(dirname "$0")/lib/common.sh"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER

"$PILEFALL" --help >"$WORK/help.txt"; expect_status 0 $? "--help"
grep -q -- "--script FILE" "$WORK/help.txt" || fail "--help does not list --script"
grep -q "mouse dblclick right" "$WORK/help.txt" || fail "--help does not show the script format"

set +e
"$PILEFALL" --frames nope 2>"$WORK/err.txt"; status=$?
set -e
expect_status 2 $status "a bad --frames value"
grep -q -- "--frames" "$WORK/err.txt" || fail "the error does not name the option"

printf '5 key down LEFT\n6 key sideways LEFT\n' >"$WORK/bad.txt"
set +e
"$PILEFALL" --headless --script "$WORK/bad.txt" 2>"$WORK/err.txt"; status=$?
set -e
expect_status 2 $status "a malformed script"
grep -q "bad.txt:2:" "$WORK/err.txt" || fail "the error does not give file and line: $(cat "$WORK/err.txt")"

# No display: the program says so and ends, rather than running unseen.
set +e
"$PILEFALL" --frames 20 2>"$WORK/err.txt"; status=$?
set -e
expect_status 2 $status "--frames without a display"
grep -q "no display: .*use --headless" "$WORK/err.txt" || fail "no word about the missing display: $(cat "$WORK/err.txt")"

# The examples' help shows their own arguments and keys beside the launcher's options.
"$BUILD_DIR/examples/tour/tour" --help >"$WORK/tour-help.txt"; expect_status 0 $? "tour --help"
for want in "--headless" "scene=ID" "-- check" "transitions"; do
  grep -q -- "$want" "$WORK/tour-help.txt" || fail "tour --help does not show $want"
done
"$BUILD_DIR/examples/soundtoy/soundtoy" --help >"$WORK/toy-help.txt"; expect_status 0 $? "soundtoy --help"
for want in "--audio-capture" "echo sweep" "PageUp/PageDown frequency"; do
  grep -q -- "$want" "$WORK/toy-help.txt" || fail "soundtoy --help does not show $want"
done
grep -q "The program's own" "$WORK/help.txt" && fail "pilefall --help shows program lines it does not have"

# Escape from a script ends the run before the frame limit.
printf '# quit early\n5 key down ESCAPE\n' >"$WORK/quit.txt"
start=$(date +%s%N)
"$PILEFALL" --headless --frames 100000000 --script "$WORK/quit.txt"; expect_status 0 $? "Escape from a script"
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$elapsed_ms" -lt 20000 ] || fail "Escape did not end the run (${elapsed_ms} ms)"

# The close button from a script.
printf '3 close\n' >"$WORK/close.txt"
"$PILEFALL" --headless --frames 100000000 --script "$WORK/close.txt"; expect_status 0 $? "close from a script"
echo "ok"
