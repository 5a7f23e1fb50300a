# The tour's keys headless: taps shorter than a frame (down and up before the
# same frame) each count, also while a transition's cover is laid or revealed,
# and a key held through a whole transition counts once.
source "$(dirname "$0")/lib/common.sh"
TOUR="$BUILD_DIR/examples/tour/tour"
# From the primitives: the tap at frame 20 starts the first switch (its cover
# runs frames 21 to 29, when the tour's frame function does not run, its reveal
# 30 to 39); the tap at 25, under that cover, starts the second at 40 (cover 41
# to 49, reveal 50 to 59); the tap at 53, during that reveal, is kept for the
# third at 60 (reveal 70 to 79); Right held from 72 to 105, through the whole
# fourth switch, is one press. Then three taps of Up, each one frame after the
# last release, are three steps.
cat >"$WORK/taps.txt" <<'SCRIPT'
20 key down RIGHT
20 key up RIGHT
25 key down RIGHT
25 key up RIGHT
53 key down RIGHT
53 key up RIGHT
72 key down RIGHT
105 key up RIGHT
120 key down UP
120 key up UP
122 key down UP
122 key up UP
124 key down UP
124 key up UP
SCRIPT
"$TOUR" --headless --frames 140 --script "$WORK/taps.txt" -- scene=primitives check >"$WORK/log" 2>"$WORK/err" ||
  fail "the tour failed: $(tail -5 "$WORK/err")"
visited=$(sed -n 's/^tour frame=[0-9]* scene=\([a-z]*\) .*/\1/p' "$WORK/log" | uniq | tr '\n' ' ')
want="primitives raster filters blends light "
[ "$visited" = "$want" ] || fail "the taps visited: $visited; expected $want"
# The taps at 25 and 53 came where the script expects: under the first cover
# (tour frames count only the frames the scene runs: 21 is frame 30) and during
# the second reveal (tour frame 35 is frame 53).
grep -q "^tour frame=21 scene=raster .* transition=[0-9]*,10,-1," "$WORK/log" &&
  grep -q "^tour frame=35 scene=filters .* transition=[0-9]*,[1-9][0-9]*,-1," "$WORK/log" ||
  fail "the transitions did not run where the script expects them"
last=$(tail -1 "$WORK/log")
case "$last" in *" scene=light "*" adjust=3 "*) ;; *) fail "three quick taps of Up: $last" ;; esac
echo ok
