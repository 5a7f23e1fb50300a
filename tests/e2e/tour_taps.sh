# The tour's keys headless: taps shorter than a frame (down and up before the
# same frame) each count, also during the revealing half of a transition, and a
# key held through a whole transition counts once.
source "$(dirname "$0")/lib/common.sh"
TOUR="$BUILD_DIR/examples/tour/tour"
# From the primitives: a tap at frame 20 starts the first switch (its cover
# runs frames 21 to 29, its reveal 30 to 39); the tap at 33 comes during that
# reveal and is kept for after it; Right held from 52, in the second switch's
# reveal, to 85, through the whole third switch, is one press. Then three taps
# of Up, each one frame after the last release, are three steps.
cat >"$WORK/taps.txt" <<'SCRIPT'
20 key down RIGHT
20 key up RIGHT
33 key down RIGHT
33 key up RIGHT
52 key down RIGHT
85 key up RIGHT
100 key down UP
100 key up UP
102 key down UP
102 key up UP
104 key down UP
104 key up UP
SCRIPT
"$TOUR" --headless --frames 120 --script "$WORK/taps.txt" -- scene=primitives check >"$WORK/log" 2>"$WORK/err" ||
  fail "the tour failed: $(tail -5 "$WORK/err")"
visited=$(sed -n 's/^tour frame=[0-9]* scene=\([a-z]*\) .*/\1/p' "$WORK/log" | uniq | tr '\n' ' ')
[ "$visited" = "primitives raster filters blends " ] || fail "the taps visited: $visited; expected primitives raster filters blends"
# The second tap was made while a transition ran: it must have waited for it.
grep -q "^tour frame=2[1-9] scene=raster .* transition=[0-9]*,[1-9][0-9]*,-1," "$WORK/log" ||
  fail "the first switch's reveal did not run where the script expects it"
last=$(tail -1 "$WORK/log")
case "$last" in *" scene=blends "*" adjust=3 "*) ;; *) fail "three quick taps of Up: $last" ;; esac
echo ok
