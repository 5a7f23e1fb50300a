# An error box in a real window (the game without its pictures) is centred on
# the game's window, not off to the side, and the run ends with status 1.
source "$(dirname "$0")/lib/common.sh"
start_xvfb
mkdir -p "$WORK/bare"
cp "$PILEFALL" "$WORK/bare/pilefall"
"$WORK/bare/pilefall" --scale 1 >"$WORK/game.log" 2>&1 &
game=$!
box="" main=""
for _ in $(seq 2400); do
  xwininfo -root -tree >"$WORK/tree.txt" 2>/dev/null || true
  box=$(grep -m1 '"エラー発生"' "$WORK/tree.txt" | grep -oE '[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+' | head -1 || true)
  main=$(grep -m1 '"Pilefall"' "$WORK/tree.txt" | grep -oE '[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+' | head -1 || true)
  [ -n "$box" ] && [ -n "$main" ] && break
  sleep 0.05
done
[ -n "$box" ] || { kill "$game"; fail "no error box appeared: $(cat "$WORK/game.log")"; }
read -r bw bh bx by <<<"$(echo "$box" | tr 'x+' '  ')"
read -r mw mh mx my <<<"$(echo "$main" | tr 'x+' '  ')"
centre_box=$((bx + bw / 2)) centre_main=$((mx + mw / 2))
diff=$((centre_box - centre_main)); diff=${diff#-}
[ "$diff" -le 4 ] || { kill "$game"; fail "the box ($box) is not centred on the window ($main)"; }
[ "$by" -ge "$my" ] && [ $((by + bh)) -le $((my + mh)) ] || { kill "$game"; fail "the box ($box) is not over the window ($main)"; }
# Answer the boxes (one per missing picture) until the game runs, then quit.
for _ in $(seq 200); do
  id=$(xwininfo -root -tree 2>/dev/null | grep -m1 '"エラー発生"' | awk '{print $1}' || true)
  [ -z "$id" ] && break
  xdotool key --window "$id" Return >/dev/null 2>&1 || true
  sleep 0.1
done
wid=$(wait_for_window Pilefall) || fail "the game window went away"
xdotool windowfocus --sync "$wid" >/dev/null 2>&1 || true
xdotool key --window "$wid" Escape
for _ in $(seq 2400); do kill -0 "$game" 2>/dev/null || break; sleep 0.05; done
kill -0 "$game" 2>/dev/null && { kill "$game"; fail "Escape did not end the game"; }
set +e; wait "$game"; status=$?; set -e
expect_status 1 "$status" "a run that showed error boxes"
grep -q "cannot read .*bare/bmp/block.bmp" "$WORK/game.log" || fail "the missing picture's path is not on stderr: $(cat "$WORK/game.log")"
echo "ok"
