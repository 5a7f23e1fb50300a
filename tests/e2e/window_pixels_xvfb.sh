# A real window under X shows the presented picture: pixels of the window
# match the same frame's --capture (which holds the presented pixels exactly)
# at places the falling piece and the mouse box never reach.
source "$(dirname "$0")/lib/common.sh"
start_xvfb

"$PILEFALL" --scale 1 --capture 20:"$WORK/frame.bmp" >"$WORK/run.log" 2>&1 &
game=$!
id=$(wait_for_window Pilefall) || fail "no window appeared: $(cat "$WORK/run.log")"
for _ in $(seq 1200); do [ -s "$WORK/frame.bmp" ] && break; sleep 0.05; done
[ -s "$WORK/frame.bmp" ] || fail "no capture written: $(cat "$WORK/run.log")"
sleep 0.5
import -window "$id" "$WORK/shot.png" 2>/dev/null || xwd -id "$id" -silent | /usr/bin/convert xwd:- "$WORK/shot.png"
kill "$game" 2>/dev/null || true
wait "$game" 2>/dev/null || true

channels() { /usr/bin/convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info:; }
for point in "20 300" "620 300" "20 460" "620 460" "100 100" "560 60"; do
  set -- $point
  read -r r1 g1 b1 <<<"$(channels "$WORK/frame.bmp" "$1" "$2")"
  read -r r2 g2 b2 <<<"$(channels "$WORK/shot.png" "$1" "$2")"
  for d in $((r1 - r2)) $((g1 - g2)) $((b1 - b2)); do
    [ "${d#-}" -le 8 ] || fail "window pixel ($1,$2) is $r2,$g2,$b2; the presented frame has $r1,$g1,$b1"
  done
done
echo "ok"
