# The tour in a real window: eleven taps of Right (xdotool's press and release
# come together, well inside one frame) visit eleven scenes, one each. Every
# tap waits until the last one's scene is shown with no transition running.
source "$(dirname "$0")/lib/common.sh"
start_xvfb
TOUR="$BUILD_DIR/examples/tour/tour"
"$TOUR" --scale 1 -- scene=primitives check >"$WORK/tour.log" 2>"$WORK/err" &
tour=$!
id=$(wait_for_window "om tour" "$tour") || fail "no window appeared: $(cat "$WORK/err")"
for _ in $(seq 1200); do grep -q "^tour frame=" "$WORK/tour.log" && break; sleep 0.05; done
read -r -a scenes < <(sed -n 's/^tour: [0-9]* scenes: //p' "$WORK/tour.log")
[ "${#scenes[@]}" -ge 12 ] || fail "the tour listed ${#scenes[@]} scenes"
xdotool windowfocus --sync "$id" >/dev/null 2>&1 || true

settled() {  # the newest frame shows scene $1 with no transition running
  tail -n 1 "$WORK/tour.log" | grep -q "^tour frame=[0-9]* scene=$1 .* transition=[0-9]*,0,0,"
}
wait_settled() {
  for _ in $(seq 1200); do
    settled "$1" && return 0
    kill -0 "$tour" 2>/dev/null || fail "the tour ended: $(tail -5 "$WORK/err")"
    sleep 0.05
  done
  fail "scene $1 was never shown settled after tap $2; the log ends: $(tail -n 1 "$WORK/tour.log")"
}
wait_settled primitives 0
n=${#scenes[@]}
for tap in $(seq 11); do
  xdotool key Right
  want=${scenes[$(((1 + tap) % n))]}
  # The transitions scene runs transitions of its own: its name is enough.
  if [ "$want" = transitions ]; then
    for _ in $(seq 1200); do tail -n 1 "$WORK/tour.log" | grep -q " scene=transitions " && break; sleep 0.05; done
    tail -n 1 "$WORK/tour.log" | grep -q " scene=transitions " || fail "tap $tap did not bring the transitions scene"
  else
    wait_settled "$want" "$tap"
  fi
done
# None went further than asked.
visited=$(sed -n 's/^tour frame=[0-9]* scene=\([a-z]*\) .*/\1/p' "$WORK/tour.log" | uniq | wc -l)
[ "$visited" -eq 12 ] || fail "eleven taps went through $visited scenes, expected 12 (the first included)"
xdotool key --clearmodifiers Escape
for _ in $(seq 600); do kill -0 "$tour" 2>/dev/null || break; sleep 0.05; done
kill -0 "$tour" 2>/dev/null && { kill "$tour" 2>/dev/null || true; fail "Escape did not end the tour"; }
wait "$tour"; expect_status 0 $? "the tour after Escape"
echo ok
