# A real window under X: it opens with a 640x480 client area, a second start
# brings it forward and exits, and Escape ends it.
source "$(dirname "$0")/lib/common.sh"
start_xvfb

"$PILEFALL" --scale 1 >"$WORK/first.log" 2>&1 &
first=$!
id=$(wait_for_window Pilefall "$first") || fail "no window appeared: $(cat "$WORK/first.log")"
geometry=$(xwininfo -id "$id" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
[ "$geometry" = "640x480" ] || fail "client area is $geometry, expected 640x480"

timeout 120 "$PILEFALL" --scale 1 >"$WORK/second.log" 2>&1 || fail "the second start failed: $(cat "$WORK/second.log")"
kill -0 "$first" 2>/dev/null || fail "the first instance ended when the second started"
grep -q "already running" "$WORK/second.log" || fail "the second start did not say why it ended: $(cat "$WORK/second.log")"
[ "$(xdotool search --onlyvisible --name '^Pilefall$' | wc -l)" = 1 ] || fail "not exactly one window: $(xwininfo -root -tree | grep Pilefall); first alive: $(kill -0 $first && echo yes); log: $(cat $WORK/first.log)"

xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
xdotool key --clearmodifiers Escape
wait_for_exit "$first" || { kill "$first" 2>/dev/null || true; fail "Escape did not end the program"; }
wait "$first"; expect_status 0 $? "the first instance after Escape"
echo "ok"
