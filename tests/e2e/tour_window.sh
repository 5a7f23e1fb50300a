# The tour in a real window under X: it opens and draws its first scene, Right
# switches to the primitives through a transition, and Escape ends it.
source "$(dirname "$0")/lib/common.sh"
start_xvfb
TOUR="$BUILD_DIR/examples/tour/tour"
CONVERT=/usr/bin/convert
pixel() { "$CONVERT" "$1" -crop "1x1+$2+$3" -depth 8 txt:- | awk 'NR==2 {gsub(/[()]/, "", $2); print $2}'; }
near() {  # "r,g,b" "r,g,b": every channel within 12
  awk -v a="$1" -v b="$2" 'BEGIN { split(a, x, ","); split(b, y, ",");
    for (i = 1; i <= 3; i++) { d = x[i] - y[i]; if (d < 0) d = -d; if (d > 12) exit 1 } }'
}

export OM_FRAME_TIMES="$WORK/frames.txt"
"$TOUR" --scale 1 >"$WORK/tour.log" 2>&1 &
tour=$!
id=$(wait_for_window "om tour" "$tour") || fail "no window appeared: $(cat "$WORK/tour.log")"
geometry=$(xwininfo -id "$id" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
[ "$geometry" = "640x480" ] || fail "client area is $geometry, expected 640x480"
shoot() { xwd -silent -id "$id" | "$CONVERT" xwd:- "$WORK/screen.png" 2>/dev/null; }

# The caption panel (16, 24, 56) and the landscape (its bottom meadow is green) show.
caption_drawn() { shoot && near "$(pixel "$WORK/screen.png" 600 50)" "16,24,56"; }
wait_until 120 caption_drawn || fail "the tour never drew its caption"

xdotool windowfocus --sync "$id" >/dev/null 2>&1 || true
# Held over many frames (counted, as a busy machine makes frames slow) and
# through the transition it starts: it switches once (tour_taps_xvfb.sh taps).
xdotool keydown Right
wait_frames "$OM_FRAME_TIMES" 30 "the tour"
xdotool keyup Right
# The primitives' box (left 40, top 80, at least 80 wide) is filled with one of four colours.
c=""
primitives_shown() {
  shoot || return 1
  c=$(pixel "$WORK/screen.png" 70 140)
  local fill
  for fill in 248,64,128 56,200,112 80,136,240 232,208,48; do near "$c" "$fill" && return 0; done
  return 1
}
wait_until 120 primitives_shown || fail "Right did not bring the primitives scene: the box shows $c"

xdotool key --clearmodifiers Escape
wait_for_exit "$tour" || { kill "$tour" 2>/dev/null || true; fail "Escape did not end the tour"; }
wait "$tour"; expect_status 0 $? "the tour after Escape"
echo ok
