# soundtoy through the real SDL audio output (the disk driver stands in for a
# sound card) in an X server: what SDL played is what the capture file holds.
source "$(dirname "$0")/lib/common.sh"
command -v Xvfb > /dev/null && command -v xdotool > /dev/null || { echo "skipped: no Xvfb or xdotool"; exit 0; }
out=$WORK
start_xvfb 1024x768x24
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/sdl.raw"
"$BUILD_DIR/examples/soundtoy/soundtoy" --audio-capture "$out/cap.wav" > "$out/log" 2>&1 &
toy=$!
window=$(wait_for_window soundtoy "$toy") || fail "no window: $(cat "$out/log")"
# Bytes SDL has played, and those of them that are not silence.
played_bytes() { stat -c %s "$out/sdl.raw" 2>/dev/null || echo 0; }
loud_bytes() { tr -d '\000' < "$out/sdl.raw" 2>/dev/null | wc -c; }
# The device is open and playing before the keys.
wait_until 120 test -s "$out/sdl.raw" || fail "SDL never opened its output: $(cat "$out/log")"
xdotool key --window "$window" 1 3 E T 2> /dev/null || true
# More than a second of sound played (the demo and the keys), then Escape.
enough_sound() { [ "$(played_bytes)" -gt 176400 ] && [ "$(loud_bytes)" -gt 176400 ]; }
wait_until 240 enough_sound || fail "SDL played $(played_bytes) bytes, $(loud_bytes) of them not silent: $(cat "$out/log")"
xdotool key --window "$window" Escape 2> /dev/null || true
wait_for_exit "$toy" || { kill "$toy" 2>/dev/null || true; fail "did not quit on Escape"; }
status=0
wait "$toy" || status=$?
expect_status 0 "$status" "soundtoy after Escape ($(cat "$out/log"))"
grep -q "sound on" "$out/log" || { cat "$out/log"; exit 1; }
played=$(stat -c %s "$out/sdl.raw")
[ "$played" -gt 176400 ] || { echo "SDL played only $played bytes"; exit 1; }
# SDL's disk driver starts its file anew each time the output is opened (the
# primary buffer's format change reopens it), and writes silent blocks of its
# own when it runs ahead of the program; the capture holds all that was played.
# So the sound SDL wrote, silence left out, is the end of the captured sound.
tail -c +45 "$out/cap.wav" | tr -d '\000' > "$out/cap.sound"
tr -d '\000' < "$out/sdl.raw" > "$out/sdl.sound"
heard=$(stat -c %s "$out/sdl.sound")
[ "$(stat -c %s "$out/cap.sound")" -ge "$heard" ] || { echo "the capture holds less sound than SDL played"; exit 1; }
tail -c "$heard" "$out/cap.sound" | cmp - "$out/sdl.sound" || { echo "capture differs from what SDL played"; exit 1; }
loud=$(tr -d '\000' < "$out/sdl.raw" | wc -c)
[ "$loud" -gt 176400 ] || { echo "SDL output nearly silent ($loud of $played bytes)"; exit 1; }
echo ok
