# An error box in a real window (the game without its pictures) is centred on
# the game's window, not off to the side, and the run ends with status 1.
source "$(dirname "$0")/lib/common.sh"
start_xvfb
mkdir -p "$WORK/bare"
cp "$PILEFALL" "$WORK/bare/pilefall"
export OM_FRAME_TIMES="$WORK/frames.txt"
"$WORK/bare/pilefall" --scale 1 >"$WORK/game.log" 2>&1 &
game=$!
# WIDTHxHEIGHT+X+Y of the mapped window titled $1 (a box is made, then placed, then mapped).
geometry_of() {
  local id
  # By the tree: xdotool does not match the box's Japanese title.
  id=$(xwininfo -root -tree 2>/dev/null | grep -m1 "\"$1\"" | awk '{print $1}' || true)
  [ -n "$id" ] || return 0
  xwininfo -id "$id" 2>/dev/null | awk '/Absolute upper-left X:/{x=$4} /Absolute upper-left Y:/{y=$4}
    /Width:/{w=$2} /Height:/{h=$2} /Map State: IsViewable/{v=1} END{if (v) print w "x" h "+" x "+" y}'
}
box="" main=""
# Stops waiting when the game has ended or answered a box without showing it
# (the text box on stderr stands in when the system's box cannot be shown).
box_and_window() {
  box=$(geometry_of エラー発生) main=$(geometry_of Pilefall)
  [ -n "$box" ] && [ -n "$main" ] || gone "$game" || grep -q "^(answered" "$WORK/game.log"
}
wait_until 120 box_and_window
[ -n "$box" ] && [ -n "$main" ] || { kill "$game" 2>/dev/null || true; fail "no error box over the game's window appeared: $(cat "$WORK/game.log")"; }
read -r bw bh bx by <<<"$(echo "$box" | tr 'x+' '  ')"
read -r mw mh mx my <<<"$(echo "$main" | tr 'x+' '  ')"
centre_box=$((bx + bw / 2)) centre_main=$((mx + mw / 2))
diff=$((centre_box - centre_main)); diff=${diff#-}
[ "$diff" -le 4 ] || { kill "$game" 2>/dev/null || true; fail "the box ($box) is not centred on the window ($main)"; }
[ "$by" -ge "$my" ] && [ $((by + bh)) -le $((my + mh)) ] || { kill "$game" 2>/dev/null || true; fail "the box ($box) is not over the window ($main)"; }
# One box per missing picture, one after the other: the game runs only when
# frames are shown with no box left (between two boxes there is a moment
# without any, so "no box" alone does not say the game runs).
box_id() { xwininfo -root -tree 2>/dev/null | grep -m1 '"エラー発生"' | awk '{print $1}' || true; }
answered=0
game_runs() {
  local id
  id=$(box_id)
  if [ -n "$id" ]; then
    xdotool key --window "$id" Return >/dev/null 2>&1 || true
    # Until that box is gone (a Return sent before it takes keys is sent again).
    wait_until 5 test -z "$(box_id | grep -Fx "$id")" && answered=$((answered + 1))
    return 1
  fi
  frames_reach "$OM_FRAME_TIMES" 5 && [ -z "$(box_id)" ]
}
wait_until 240 game_runs || { kill "$game" 2>/dev/null || true; fail "the game did not run after the boxes ($answered answered): $(cat "$WORK/game.log")"; }
wid=$(wait_for_window Pilefall "$game") || fail "the game window went away"
xdotool windowfocus --sync "$wid" >/dev/null 2>&1 || true
xdotool key --window "$wid" Escape
wait_for_exit "$game" 120 || { kill "$game" 2>/dev/null || true; fail "Escape did not end the game (frames shown: $(frames_shown "$OM_FRAME_TIMES"))"; }
set +e; wait "$game"; status=$?; set -e
expect_status 1 "$status" "a run that showed error boxes"
grep -q "cannot read .*bare/bmp/block.bmp" "$WORK/game.log" || fail "the missing picture's path is not on stderr: $(cat "$WORK/game.log")"
echo "ok"
