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

# No display: the program says so and runs headless.
"$PILEFALL" --frames 20 2>"$WORK/err.txt"; expect_status 0 $? "--frames without a display"
grep -q "running headless" "$WORK/err.txt" || fail "no note about running headless"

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
