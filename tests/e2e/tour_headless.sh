# The tour headless: every scene it was built with is visited through Right and
# the framework's transitions, and several frames of each are captured and
# checked against the effect's own rule at a handful of pixels.
source "$(dirname "$0")/lib/common.sh"
"$SOURCE_DIR/tools/tour_captures.sh" "$BUILD_DIR" "$WORK/cap" 2>"$WORK/err" || fail "the tour failed: $(tail -5 "$WORK/err")"
scenes=$(sed -n 's/^tour: [0-9]* scenes: //p' "$WORK/cap/log.txt")
[ -n "$scenes" ] || fail "the tour did not list its scenes"
python3 "$SOURCE_DIR/tests/e2e/tour_check.py" "$SOURCE_DIR/examples/tour/bmp" "$WORK/cap/log.txt" "$WORK/cap"/frame-*.bmp \
  > "$WORK/check" || { cat "$WORK/check"; fail "a capture differs from its effect's rule"; }
checked=$(sed -n 's/^checked: //p' "$WORK/check")
for s in $scenes; do
  case " $checked" in *" $s x"*) ;; *) cat "$WORK/check"; fail "no capture of scene $s was checked" ;; esac
done
# The transitions scene was caught with each of the thirteen layers on.
for kind in $(seq 0 12); do
  grep -q "transitions (kind $kind step [1-9][0-9]*): [1-9][0-9]* pixels ok" "$WORK/check" ||
    fail "no layer of transition kind $kind was checked"
done
echo "ok: $checked" >&2

# Space pauses: two frames apart in time show the same picture below the
# caption; Up changes the main parameter (the primitives' pen) on the caption.
printf '10 key down UP\n11 key up UP\n30 key down SPACE\n31 key up SPACE\n' > "$WORK/pause"
"$BUILD_DIR/examples/tour/tour" --headless --frames 70 --script "$WORK/pause" --capture "40:$WORK/p40.bmp" \
  --capture "65:$WORK/p65.bmp" --capture "20:$WORK/p20.bmp" -- scene=primitives check > "$WORK/pause.log"
area() { /usr/bin/convert "$1" -crop 640x400+0+56 +repage "$2"; }
area "$WORK/p20.bmp" "$WORK/a20.png"; area "$WORK/p40.bmp" "$WORK/a40.png"; area "$WORK/p65.bmp" "$WORK/a65.png"
moved=$(/usr/bin/compare -metric AE "$WORK/a20.png" "$WORK/a40.png" null: 2>&1 || true)
still=$(/usr/bin/compare -metric AE "$WORK/a40.png" "$WORK/a65.png" null: 2>&1 || true)
[ "${moved%% *}" != 0 ] || fail "the primitives did not move before the pause"
[ "${still%% *}" = 0 ] || fail "$still pixels changed while paused"
t() { sed -n "s/^tour frame=$1 scene=primitives t=\([0-9.]*\) .*/\1/p" "$WORK/pause.log"; }
[ -n "$(t 40)" ] && [ "$(t 40)" = "$(t 65)" ] || fail "the scene's time went on while paused: $(t 40) then $(t 65)"
grep -q "^tour frame=20 scene=primitives .* adjust=1 .* pen=4 " "$WORK/pause.log" || fail "Up did not widen the pen"
echo "ok: Up changes the main parameter, the pause holds the picture"
