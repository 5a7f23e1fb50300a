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
echo "ok: $checked"
