# Pilefall.exe in a real window under Wine and Xvfb: the window shows the
# presented picture (a screenshot against the same frame's --capture), a
# second start brings the first to the front (Windows' own foreground window)
# and ends, and Escape ends the game with exit status 0.
source "$(dirname "$0")/lib.sh"
start_xvfb 1280x1024x24
fresh_wine_session
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; fresh_wine_session; cleanup' EXIT
build_probe
foreground() { probe foreground; }

export OM_FRAME_TIMES="$WORK/frames.txt"
wine_run "$WIN_PILEFALL" --scale 1 --capture 20:"$WORK/frame.bmp" >"$WORK/first.log" 2>&1 &
first=$!
pids+=("$first")
id=$(wait_for_window Pilefall) || fail "no window appeared: $(cat "$WORK/first.log")"
geometry=$(xwininfo -id "$id" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
[ "$geometry" = "640x480" ] || fail "the client area is $geometry, expected 640x480"
wait_until 120 test -s "$WORK/frame.bmp" || fail "no capture written: $(cat "$WORK/first.log")"
# Frame 20 has gone to the window once the next one is shown.
wait_until 120 frames_reach "$OM_FRAME_TIMES" 22 || fail "the window stopped at frame $(frames_shown "$OM_FRAME_TIMES")"
import -window "$id" "$WORK/shot.png" 2>/dev/null || xwd -id "$id" -silent | /usr/bin/convert xwd:- "$WORK/shot.png"
# Beside the board (the piece falls inside it, the mouse box sits where the
# pointer is): the left panel below the debug lines and the logo on the right,
# pixel for pixel within the rounding of 5-6-5 colours to the screen's 8 bits.
for area in 165x440+0+40 170x480+470+0; do
  /usr/bin/convert "$WORK/frame.bmp" -crop "$area" +repage "$WORK/want.png"
  /usr/bin/convert "$WORK/shot.png" -crop "$area" +repage "$WORK/seen.png"
  differ=$(/usr/bin/compare -metric AE -fuzz 3% "$WORK/want.png" "$WORK/seen.png" null: 2>&1) || true
  [ "$differ" = 0 ] || fail "the window's picture differs from the capture in $area: $differ pixels"
done
# And not by chance: the areas hold a picture, not one colour.
colours=$(/usr/bin/convert "$WORK/shot.png" -crop 170x480+470+0 -format %k info:)
[ "$colours" -gt 16 ] || fail "the logo area holds $colours colours"

# Another program's window in front, then a second start.
wine_run notepad >/dev/null 2>&1 &
pids+=($!)
not_pilefall() { local f; f=$(foreground); [ -n "$f" ] && [ "$f" != Pilefall ]; }
wait_until 120 not_pilefall || fail "no other window came to the front: $(foreground)"
other=$(foreground)
# The game does not take the front back by itself while it runs.
wait_frames "$OM_FRAME_TIMES" 3 "the first Pilefall"
[ "$(foreground)" = "$other" ] || fail "the game took the front without a second start"
set +e
timeout 120 "$WINE" "$WIN_PILEFALL" --scale 1 >"$WORK/second.log" 2>&1
status=$?
set -e
expect_status 0 "$status" "the second start"
grep -q "already running" "$WORK/second.log" || fail "the second start did not say why it ended: $(cat "$WORK/second.log")"
pilefall_in_front() { [ "$(foreground)" = Pilefall ]; }
wait_until 120 pilefall_in_front || fail "the first window did not come to the front: $(foreground) is"
kill -0 "$first" 2>/dev/null || fail "the first instance ended when the second started"
[ "$(xdotool search --onlyvisible --name '^Pilefall$' | wc -l)" = 1 ] || fail "not exactly one Pilefall window"

# Escape, with the X focus on the game's window (there is no window manager).
xdotool windowfocus "$id"
xdotool key Escape
wait_for_exit "$first" || fail "Escape did not end the game"
set +e; wait "$first"; status=$?; set -e
expect_status 0 "$status" "the game after Escape"
echo "window 640x480, picture as captured in 2 areas, second start raised the first over $other, Escape: exit 0"
