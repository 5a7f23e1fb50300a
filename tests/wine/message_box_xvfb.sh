# Error boxes of Pilefall.exe without its pictures, in a real window under
# Wine and Xvfb: each box is centred on the game's window, also after the
# window was moved away from the middle of the screen (where the system and
# SDL would centre a box), and the run ends with exit status 1.
source "$(dirname "$0")/lib.sh"
start_xvfb 1280x1024x24
fresh_wine_session
game=""
trap '[ -z "$game" ] || kill "$game" 2>/dev/null || true; fresh_wine_session; cleanup' EXIT
build_probe
mkdir -p "$WORK/bare"
cp "$WIN_PILEFALL" "$WORK/bare/Pilefall.exe"
cp -r "$(dirname "$WIN_PILEFALL")/fonts" "$WORK/bare/"
export OM_FRAME_TIMES="$WORK/frames.txt"
"$WINE" "$WORK/bare/Pilefall.exe" --scale 1 >"$WORK/game.log" 2>&1 &
game=$!

# The mapped X window titled $1 (by the tree: xdotool does not match a Japanese title).
window_of() { xwininfo -root -tree 2>/dev/null | grep -m1 "\"$1\"" | awk '{print $1}' || true; }
geometry_of() {  # WIDTH HEIGHT X Y of the mapped window titled $1, or nothing
  local id
  id=$(window_of "$1")
  [ -n "$id" ] || return 0
  xwininfo -id "$id" 2>/dev/null | awk '/Absolute upper-left X:/{x=$4} /Absolute upper-left Y:/{y=$4}
    /Width:/{w=$2} /Height:/{h=$2} /Map State: IsViewable/{v=1} END{if (v) print w, h, x, y}'
}
box="" main=""
box_and_window() {
  box=$(geometry_of エラー発生) main=$(geometry_of Pilefall)
  [ -n "$box" ] && [ -n "$main" ] || gone "$game"
}
# Box and window centres within a few pixels (the box's frame may be drawn
# inside its X window or not: a caption's height at most, vertically).
check_centred() {  # what
  local bw bh bx by mw mh mx my dx dy
  read -r bw bh bx by <<<"$box"
  read -r mw mh mx my <<<"$main"
  dx=$((bx + bw / 2 - mx - mw / 2)) dy=$((by + bh / 2 - my - mh / 2))
  [ "${dx#-}" -le 4 ] && [ "${dy#-}" -le 24 ] ||
    fail "$1: the box ($box) is not centred on the window ($main): off by $dx, $dy"
  echo "$1: box ${bw}x$bh centred on the window at $mx,$my (off by $dx, $dy)"
}
answer_box() {
  local id
  id=$(window_of エラー発生)
  xdotool windowfocus "$id" 2>/dev/null || true
  xdotool key Return
  box_gone() { [ "$(window_of エラー発生)" != "$id" ]; }
  wait_until 60 box_gone || { xdotool windowfocus "$id" 2>/dev/null || true; xdotool key Return; wait_until 60 box_gone; }
}

wait_until 120 box_and_window || true
[ -n "$box" ] && [ -n "$main" ] || fail "no error box over the game's window appeared: $(cat "$WORK/game.log")"
check_centred "block.bmp"
first_box=$(window_of エラー発生)
# Away from the middle of the screen, before the second picture's box.
probe move Pilefall 40 30 || fail "cannot move the game's window"
moved() { main=$(geometry_of Pilefall); read -r _ _ x _ <<<"$main"; [ "${x:-0}" -lt 100 ]; }
wait_until 60 moved || fail "the window did not move: $main"
answer_box
# The next box is another window.
second_box() {
  local id
  id=$(window_of エラー発生)
  box=""
  [ -n "$id" ] && [ "$id" != "$first_box" ] && box=$(geometry_of エラー発生)
  [ -n "$box" ] || gone "$game"
}
wait_until 120 second_box || true
[ -n "$box" ] || fail "no second error box: $(cat "$WORK/game.log")"
main=$(geometry_of Pilefall)
check_centred "back.bmp, the window moved"
answer_box

# Then the game runs, and Escape ends it; the boxes make the status 1.
wait_until 120 frames_reach "$OM_FRAME_TIMES" 3 || fail "the game did not run after the boxes: $(cat "$WORK/game.log")"
xdotool windowfocus "$(window_of Pilefall)"
xdotool key Escape
wait_for_exit "$game" || fail "Escape did not end the game"
set +e; wait "$game"; status=$?; set -e
game=""
expect_status 1 "$status" "a run that showed error boxes"
