# Three taps shorter than a frame move the piece three columns, as three held
# presses do, and not once.
source "$(dirname "$0")/lib/common.sh"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
: >"$WORK/none.txt"
printf '20 key down RIGHT\n20 key up RIGHT\n30 key down RIGHT\n30 key up RIGHT\n40 key down RIGHT\n40 key up RIGHT\n' >"$WORK/taps.txt"
printf '20 key down RIGHT\n22 key up RIGHT\n30 key down RIGHT\n32 key up RIGHT\n40 key down RIGHT\n42 key up RIGHT\n' >"$WORK/held.txt"
printf '20 key down RIGHT\n22 key up RIGHT\n' >"$WORK/once.txt"
for run in none taps held once; do
  "$PILEFALL" --headless --no-sound --frames 60 --script "$WORK/$run.txt" --capture "60:$WORK/$run.bmp" ||
    fail "the $run run failed"
done
cmp -s "$WORK/taps.bmp" "$WORK/held.bmp" || fail "three quick taps did not move the piece as three presses do"
cmp -s "$WORK/taps.bmp" "$WORK/once.bmp" && fail "three quick taps moved the piece once"
cmp -s "$WORK/taps.bmp" "$WORK/none.bmp" && fail "quick taps were lost"
echo "ok"
