# --record in a real window: keys sent by xdotool while the game runs, a capture
# of frame N; the recording replayed headless (its frame times on the virtual
# clock) shows the very same frame N.
source "$(dirname "$0")/lib/common.sh"
start_xvfb
N=150
export OM_FRAME_TIMES="$WORK/frames.txt"
"$PILEFALL" --scale 1 --record "$WORK/rec.txt" --capture "$N:$WORK/window.bmp" >"$WORK/game.log" 2>&1 &
game=$!
id=$(wait_for_window Pilefall "$game") || fail "no window appeared: $(cat "$WORK/game.log")"
xdotool windowfocus --sync "$id" >/dev/null 2>&1 || true
# Keys while the piece falls (counted in the game's frames, so a slow machine
# gives the same session): a tap, a held key, a run of taps, the down arrow held.
xdotool key Left
wait_frames "$OM_FRAME_TIMES" 12 "the game"
xdotool keydown Right; wait_frames "$OM_FRAME_TIMES" 18 "the game"; xdotool keyup Right
xdotool key Left key Left key Left
xdotool mousemove --window "$id" 200 150
xdotool keydown Down; wait_frames "$OM_FRAME_TIMES" 24 "the game"; xdotool keyup Down
captured_or_gone() { [ -s "$WORK/window.bmp" ] || gone "$game"; }
wait_until 240 captured_or_gone
[ -s "$WORK/window.bmp" ] || { kill "$game" 2>/dev/null || true; fail "the window never showed frame $N: $(cat "$WORK/game.log")"; }
xdotool key --window "$id" Escape
wait_for_exit "$game" || { kill "$game" 2>/dev/null || true; fail "Escape did not end the game"; }
wait "$game"; expect_status 0 $? "the recorded session"
grep -q " key down LEFT" "$WORK/rec.txt" || fail "the recording has no key presses: $(head -40 "$WORK/rec.txt")"
grep -q "^$N time " "$WORK/rec.txt" || fail "the recording has no time of frame $N"

unset DISPLAY
"$PILEFALL" --headless --script "$WORK/rec.txt" --frames "$N" --capture "$N:$WORK/replay.bmp" >"$WORK/replay.log" 2>&1 ||
  fail "the replay failed: $(cat "$WORK/replay.log")"
cmp -s "$WORK/window.bmp" "$WORK/replay.bmp" ||
  fail "frame $N of the replay differs from the window's (recording: $(grep -c . "$WORK/rec.txt") lines)"
echo "ok"
