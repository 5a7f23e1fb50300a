# Pilefall and the tour headless under Wine, with the same scripts and
# captures as on Linux: Pilefall's frames are byte-identical to the Linux
# program's, the tour's within one 5-bit step per channel (its effects use
# floating point, whose last bits the two runtimes may round differently).
# The framework seeds the C runtime's generator with the time, and the two
# runtimes' generators differ, so the tour's random pixels (flames, grain,
# jittered rows) are found by more Linux runs with other seeds and left out.
source "$(dirname "$0")/lib.sh"
cd "$WORK"
# Pilefall: moves, a drop, and a pause, with captures on frames that do not fall on round numbers.
cat >"$WORK/play.txt" <<'SCRIPT'
12 key down LEFT
17 key up LEFT
29 key down UP
31 key up UP
44 key down RIGHT
45 key up RIGHT
61 key down SPACE
63 key up SPACE
97 key down DOWN
140 key up DOWN
SCRIPT
caps=()
for f in 1 13 30 46 62 99 141 187 233; do caps+=(--capture "$f:CAP/f$f.bmp"); done
mkdir -p "$WORK/linux" "$WORK/windows"
"$PILEFALL" --headless --frames 240 --script "$WORK/play.txt" "${caps[@]//CAP/$WORK/linux}" ||
  fail "Pilefall on Linux failed"
wine_run "$WIN_PILEFALL" --headless --frames 240 --script "$WORK/play.txt" "${caps[@]//CAP/$WORK/windows}" ||
  fail "Pilefall under Wine failed"
python3 "$SOURCE_DIR/tests/wine/compare_captures.py" "$WORK/linux" "$WORK/windows" 0 >"$WORK/pilefall.txt" ||
  { cat "$WORK/pilefall.txt"; fail "Pilefall's captures differ from Linux's"; }
echo "pilefall: $(head -1 "$WORK/pilefall.txt")"
# The run is a game being played, not a still picture.
cmp -s "$WORK/linux/f13.bmp" "$WORK/linux/f233.bmp" && fail "the script did not change the picture"

# The tour through every scene, captured as its own Linux test captures it.
wine_wrapper "$WORK/wintour/examples/tour" tour "$WIN_TOUR"
"$SOURCE_DIR/tools/tour_captures.sh" "$BUILD_DIR" "$WORK/tour-linux" 2>"$WORK/tour-linux.err" ||
  fail "the tour on Linux failed: $(tail -5 "$WORK/tour-linux.err")"
# Two more runs, each in another second: other seeds. A random area where
# one other seed agrees by chance is seldom agreed on by two.
for again in 1 2; do
  seed=$(date +%s)
  while [ "$(date +%s)" = "$seed" ]; do sleep 0.05; done
  "$SOURCE_DIR/tools/tour_captures.sh" "$BUILD_DIR" "$WORK/tour-again$again" 2>"$WORK/tour-again.err" ||
    fail "the tour's run $again on Linux failed: $(tail -5 "$WORK/tour-again.err")"
done
"$SOURCE_DIR/tools/tour_captures.sh" "$WORK/wintour" "$WORK/tour-windows" 2>"$WORK/tour-windows.err" ||
  fail "the tour under Wine failed: $(tail -5 "$WORK/tour-windows.err")"
[ "$(head -1 "$WORK/tour-linux/log.txt")" = "$(head -1 "$WORK/tour-windows/log.txt" | tr -d '\r')" ] ||
  fail "the tours have different scenes: $(head -1 "$WORK/tour-windows/log.txt")"
python3 "$SOURCE_DIR/tests/wine/compare_captures.py" "$WORK/tour-linux" "$WORK/tour-windows" 8 "$WORK/tour-again1" "$WORK/tour-again2" \
  >"$WORK/tour.txt" ||
  { cat "$WORK/tour.txt"; fail "the tour's captures differ from Linux's by more than one 5-bit step"; }
echo "tour: $(head -1 "$WORK/tour.txt")"
