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

# scale, then optionally the size to resize the window to before the shot.
check() {
  local scale=$1 resize=${2:-} run="$WORK/s$1${2:+-$2}"
  mkdir -p "$run"
  "$PILEFALL" --scale "$scale" --capture 20:"$run/frame.bmp" >"$run/log" 2>&1 &
  local game=$!
  local id
  id=$(wait_for_window Pilefall) || fail "no window appeared at scale $scale: $(cat "$run/log")"
  for _ in $(seq 1200); do [ -s "$run/frame.bmp" ] && break; sleep 0.05; done
  [ -s "$run/frame.bmp" ] || fail "no capture written at scale $scale: $(cat "$run/log")"
  local want=$((640 * scale))x$((480 * scale))
  [ "$(geometry "$id")" = "$want" ] || fail "window at scale $scale is $(geometry "$id"), expected $want"
  local shown=$scale ox=0 oy=0
  if [ -n "$resize" ]; then
    local w=${resize%x*} h=${resize#*x}
    # At the screen's corner, so all of the larger window is on the screen.
    xdotool windowmove "$id" 0 0
    xdotool windowsize "$id" "$w" "$h"
    for _ in $(seq 100); do [ "$(geometry "$id")" = "$resize" ] && break; sleep 0.05; done
    [ "$(geometry "$id")" = "$resize" ] || fail "the window did not take the size $resize: $(geometry "$id")"
    shown=$(( w / 640 < h / 480 ? w / 640 : h / 480 ))
    ox=$(( (w - 640 * shown) / 2 )) oy=$(( (h - 480 * shown) / 2 ))
  fi
  # The mouse maps back through the placement: the game's mouse box (30 x 30
  # client pixels from the mouse) shows where the pointer is.
  [ -n "$resize" ] && xdotool mousemove --window "$id" $((ox + shown * 520 + shown / 2)) $((oy + shown * 330 + shown / 2))
  sleep 0.5
  local tries=1 mr mg mb
  [ -n "$resize" ] && tries=100
  # On a slow machine the frame that shows the moved mouse may come later:
  # shoot again until the mouse box is there (its colour is checked below).
  for _ in $(seq "$tries"); do
    import -window "$id" "$run/shot.png" 2>/dev/null || xwd -id "$id" -silent | /usr/bin/convert xwd:- "$run/shot.png"
    [ -n "$resize" ] || break
    read -r mr mg mb <<<"$(channels "$run/shot.png" $((ox + shown * 535)) $((oy + shown * 345)))"
    [ "$mr" -ge 200 ] && [ "$mg" -le 60 ] && [ "$mb" -ge 200 ] && break
    # A move that reached the program before its new placement was known is sent again.
    xdotool mousemove --window "$id" $((ox + shown * 520 + shown / 2)) $((oy + shown * 330 + shown / 2))
    sleep 0.1
  done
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
id=$(wait_for_window Pilefall) || fail "no window appeared at --scale 16: $(cat "$WORK/big.log")"
[ "$(geometry "$id")" = "1920x1440" ] || fail "--scale 16 gave a window of $(geometry "$id"), expected 1920x1440"
kill "$game" 2>/dev/null || true
wait "$game" 2>/dev/null || true
grep -q "scale 16 does not fit.*using scale 3" "$WORK/big.log" || fail "no note about the reduced scale: $(cat "$WORK/big.log")"
echo "ok"
