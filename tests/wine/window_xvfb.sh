# Pilefall.exe in a real window under Wine and Xvfb: the window shows the
# presented picture (a screenshot against the same frame's --capture), sharp
# at scales 1, 2 and 3; a second start brings the first to the front (Windows'
# own foreground window) and ends, and Escape ends the game with exit status 0.
source "$(dirname "$0")/lib.sh"
start_xvfb 2048x1536x24
fresh_wine_session
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; fresh_wine_session; cleanup' EXIT
build_probe
foreground() { probe foreground; }

# run DIR SCALE: starts the game with a capture of frame 20; sets `game` and `id`
# once frame 20 has gone to the window (the next one is shown) and DIR/shot.png
# holds the window.
run() {
  local dir=$1 scale=$2 geometry
  mkdir -p "$dir"
  export OM_FRAME_TIMES="$dir/frames.txt"
  "$WINE" "$WIN_PILEFALL" --scale "$scale" --capture 20:"$dir/frame.bmp" >"$dir/log" 2>&1 &
  game=$!
  pids+=("$game")
  id=$(wait_for_window Pilefall) || fail "no window appeared at scale $scale: $(cat "$dir/log")"
  geometry=$(xwininfo -id "$id" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
  [ "$geometry" = "$((640 * scale))x$((480 * scale))" ] || fail "the client area at scale $scale is $geometry"
  wait_until 120 test -s "$dir/frame.bmp" || fail "no capture written at scale $scale: $(cat "$dir/log")"
  wait_until 120 frames_reach "$OM_FRAME_TIMES" 22 || fail "the window stopped at frame $(frames_shown "$OM_FRAME_TIMES")"
  import -window "$id" "$dir/shot.png" 2>/dev/null || xwd -id "$id" -silent | /usr/bin/convert xwd:- "$dir/shot.png"
}
# Beside the board (the piece falls inside it, the mouse box sits where the
# pointer is): the left panel below the debug lines and the logo on the right,
# each client pixel a sharp SCALE x SCALE block of its colour, within the
# rounding of 5-6-5 colours to the screen's 8 bits.
same_picture() {  # dir, scale
  local area w h x y differ colours
  for area in "165 440 0 40" "170 480 470 0"; do
    read -r w h x y <<<"$area"
    /usr/bin/convert "$1/frame.bmp" -crop "${w}x$h+$x+$y" +repage -scale "$(($2 * 100))%" "$1/want.png"
    /usr/bin/convert "$1/shot.png" -crop "$((w * $2))x$((h * $2))+$((x * $2))+$((y * $2))" +repage "$1/seen.png"
    differ=$(/usr/bin/compare -metric AE -fuzz 3% "$1/want.png" "$1/seen.png" null: 2>&1) || true
    [ "$differ" = 0 ] || fail "at scale $2 the window's picture differs from the capture in ${w}x$h+$x+$y: $differ pixels"
  done
  # And not by chance: the areas hold a picture, not one colour.
  colours=$(/usr/bin/convert "$1/shot.png" -crop "$((170 * $2))x$((480 * $2))+$((470 * $2))+0" -format %k info:)
  [ "$colours" -gt 16 ] || fail "the logo area at scale $2 holds $colours colours"
}
# The mouse through the scale: the game's magenta box (30 x 30 client pixels
# from the pointer) is drawn where the pointer is in client pixels.
magenta_at() {  # dir, x, y (window pixels)
  local rgb
  import -window "$id" "$1/mouse.png" 2>/dev/null || return 1
  rgb=$(/usr/bin/convert "$1/mouse.png" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info:)
  read -r r g b <<<"$rgb"
  [ "$r" -ge 240 ] && [ "$g" -le 16 ] && [ "$b" -ge 240 ]
}
mouse_box() {  # dir, scale
  local mx=$((520 * $2 + $2 / 2)) my=$((330 * $2 + $2 / 2)) seen
  xdotool mousemove --window "$id" "$mx" "$my"
  mouse_drawn() {
    magenta_at "$1" $((535 * $2)) $((345 * $2)) && return 0
    # Not there yet: after a few frames move away and back, so a new move is sent.
    seen=$(frames_shown "$OM_FRAME_TIMES")
    wait_until 60 frames_reach "$OM_FRAME_TIMES" $((seen + 3)) || return 1
    xdotool mousemove --window "$id" $((mx - 40)) $((my - 40))
    xdotool mousemove --window "$id" "$mx" "$my"
    return 1
  }
  wait_until 120 mouse_drawn "$1" "$2" || fail "at scale $2 the mouse box is not under the pointer"
}
for scale in 2 3; do
  run "$WORK/s$scale" "$scale"
  same_picture "$WORK/s$scale" "$scale"
  mouse_box "$WORK/s$scale" "$scale"
  kill "$game"
  wait_for_exit "$game" || fail "the game at scale $scale did not end when told to"
  wait "$game" 2>/dev/null || true
  # Its window goes with it before the next start looks for one.
  no_window() { [ -z "$(window_id Pilefall)" ]; }
  wait_until 60 no_window || fail "the window of the game at scale $scale stayed"
done

run "$WORK/s1" 1
first=$game
same_picture "$WORK/s1" 1

# Another program's window in front, then a second start.
"$WINE" notepad >/dev/null 2>&1 &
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
echo "windows of 640x480 at scales 1, 2 and 3 with the captured picture, sharp, the mouse box under the pointer at 2 and 3; second start raised the first over $other, Escape: exit 0"
