# A real window under X shows the presented picture: pixels of the window
# match the same frame's --capture (which holds the presented pixels exactly)
# at places the falling piece and the mouse box never reach, at scales 1, 2
# and 3 and after the window is resized (the picture then sits centred at the
# largest integer scale that fits, with black bars). A --scale too large for
# the screen is reduced to the largest that fits, with a note.
source "$(dirname "$0")/lib/common.sh"
start_xvfb 2048x1536x24

channels() { /usr/bin/convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info:; }
near() {  # what, r g b (expected), r g b (seen)
  local d
  for d in $(($2 - $5)) $(($3 - $6)) $(($4 - $7)); do
    [ "${d#-}" -le 8 ] || fail "$1 is $5,$6,$7; expected $2,$3,$4"
  done
}
geometry() { xwininfo -id "$1" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}'; }
has_size() { [ "$(geometry "$1")" = "$2" ]; }

close() {  # r g b, r g b: true when every channel is within 8
  local d
  for d in $(($1 - $4)) $(($2 - $5)) $(($3 - $6)); do [ "${d#-}" -le 8 ] || return 1; done
}
shoot() { import -window "$1" "$2" 2>/dev/null || xwd -id "$1" -silent | /usr/bin/convert xwd:- "$2"; }

# scale, then optionally the size to resize the window to before the shot.
check() {
  local scale=$1 resize=${2:-} run="$WORK/s$1${2:+-$2}"
  mkdir -p "$run"
  export OM_FRAME_TIMES="$run/frames.txt"
  "$PILEFALL" --scale "$scale" --capture 20:"$run/frame.bmp" >"$run/log" 2>&1 &
  local game=$!
  local id
  id=$(wait_for_window Pilefall "$game") || fail "no window appeared at scale $scale: $(cat "$run/log")"
  wait_until 120 test -s "$run/frame.bmp" || fail "no capture written at scale $scale: $(cat "$run/log")"
  # Frame 20 has gone to the window once the next one is shown.
  wait_until 120 frames_reach "$OM_FRAME_TIMES" 22 || fail "the window stopped at frame $(frames_shown "$OM_FRAME_TIMES")"
  local want=$((640 * scale))x$((480 * scale))
  [ "$(geometry "$id")" = "$want" ] || fail "window at scale $scale is $(geometry "$id"), expected $want"
  local shown=$scale ox=0 oy=0
  if [ -n "$resize" ]; then
    local w=${resize%x*} h=${resize#*x}
    # At the screen's corner, so all of the larger window is on the screen.
    xdotool windowmove "$id" 0 0
    xdotool windowsize "$id" "$w" "$h"
    wait_until 60 has_size "$id" "$resize" || fail "the window did not take the size $resize: $(geometry "$id")"
    shown=$(( w / 640 < h / 480 ? w / 640 : h / 480 ))
    ox=$(( (w - 640 * shown) / 2 )) oy=$(( (h - 480 * shown) / 2 ))
    # The mouse is mapped through the placement the program knows when the move
    # arrives: move it only once the new placement is drawn (bars black, the
    # picture where it belongs), or a move mapped the old way leaves the box
    # elsewhere, and a move to the same place again sends no event at all.
    local want_r want_g want_b
    read -r want_r want_g want_b <<<"$(channels "$run/frame.bmp" 20 300)"
    placed() {
      shoot "$id" "$run/shot.png" || return 1
      close $(channels "$run/shot.png" $((ox + shown * 20)) $((oy + shown * 300))) "$want_r" "$want_g" "$want_b" &&
        close $(channels "$run/shot.png" $((ox / 2)) $((h / 2))) 0 0 0
    }
    wait_until 120 placed || fail "the picture was never drawn at the placement for $resize"
    # The game's mouse box (30 x 30 client pixels from the mouse) shows where
    # the program put the pointer.
    local mx=$((ox + shown * 520 + shown / 2)) my=$((oy + shown * 330 + shown / 2)) moves=0
    xdotool mousemove --window "$id" "$mx" "$my"
    mouse_drawn() {
      local seen=$(frames_shown "$OM_FRAME_TIMES")
      shoot "$id" "$run/shot.png" || return 1
      close $(channels "$run/shot.png" $((ox + shown * 535)) $((oy + shown * 345))) 255 0 255 && return 0
      # Not there after a few frames: move away and back, so a new move is sent.
      wait_until 60 frames_reach "$OM_FRAME_TIMES" $((seen + 3)) || return 1
      moves=$((moves + 1))
      xdotool mousemove --window "$id" $((mx - 40)) $((my - 40))
      xdotool mousemove --window "$id" "$mx" "$my"
      return 1
    }
    wait_until 120 mouse_drawn || true  # the colour is checked below, with what was seen
  else
    shoot "$id" "$run/shot.png"
  fi
  kill "$game" 2>/dev/null || true
  wait "$game" 2>/dev/null || true
  local point r1 g1 b1 r2 g2 b2
  for point in "20 300" "620 300" "20 460" "620 460" "100 100" "560 60"; do
    set -- $point
    read -r r1 g1 b1 <<<"$(channels "$run/frame.bmp" "$1" "$2")"
    # The first and the last window pixel of the client pixel's block.
    read -r r2 g2 b2 <<<"$(channels "$run/shot.png" $((ox + shown * $1)) $((oy + shown * $2)))"
    near "scale $scale${resize:+ resized to $resize}: window pixel for ($1,$2)" "$r1" "$g1" "$b1" "$r2" "$g2" "$b2"
    read -r r2 g2 b2 <<<"$(channels "$run/shot.png" $((ox + shown * $1 + shown - 1)) $((oy + shown * $2 + shown - 1)))"
    near "scale $scale${resize:+ resized to $resize}: end of the block for ($1,$2)" "$r1" "$g1" "$b1" "$r2" "$g2" "$b2"
  done
  if [ -n "$resize" ]; then
    read -r r2 g2 b2 <<<"$(channels "$run/shot.png" $((ox + shown * 535)) $((oy + shown * 345)))"
    near "the mouse box's middle after resizing to $resize" 255 0 255 "$r2" "$g2" "$b2"
    local w=${resize%x*} h=${resize#*x}
    for point in "$((ox / 2)) $((h / 2))" "$((w - 1 - ox / 2)) $((h / 2))" "$((w / 2)) $((oy / 2))" "$((w / 2)) $((h - 1 - oy / 2))"; do
      set -- $point
      read -r r2 g2 b2 <<<"$(channels "$run/shot.png" "$1" "$2")"
      near "bar pixel ($1,$2) after resizing to $resize" 0 0 0 "$r2" "$g2" "$b2"
    done
  fi
}

check 1
check 2
check 3
# Scale 2 in a larger window: centred, bars on all four sides.
check 1 1500x1100

# Scale 16 does not fit 2048 x 1536: the largest that does is 3.
"$PILEFALL" --scale 16 >"$WORK/big.log" 2>&1 &
game=$!
id=$(wait_for_window Pilefall "$game") || fail "no window appeared at --scale 16: $(cat "$WORK/big.log")"
[ "$(geometry "$id")" = "1920x1440" ] || fail "--scale 16 gave a window of $(geometry "$id"), expected 1920x1440"
kill "$game" 2>/dev/null || true
wait "$game" 2>/dev/null || true
grep -q "scale 16 does not fit.*using scale 3" "$WORK/big.log" || fail "no note about the reduced scale: $(cat "$WORK/big.log")"
echo "ok"
