# soundtoy through the real SDL audio output (the disk driver stands in for a
# sound card) in an X server: what SDL played is what the capture file holds.
set -eu
build=$1
command -v Xvfb > /dev/null && command -v xdotool > /dev/null || { echo "skipped: no Xvfb or xdotool"; exit 0; }
out=$(mktemp -d)
export OM_RUNTIME_DIR="$out/run"  # its own single-instance lock
display=""
for n in $(seq 71 99); do
  if [ ! -e "/tmp/.X$n-lock" ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "skipped: no free display"; exit 0; }
Xvfb ":$display" -screen 0 1024x768x24 > /dev/null 2>&1 &
xvfb=$!
cleanup() {
  [ -n "${toy:-}" ] && kill "$toy" 2> /dev/null || true
  kill "$xvfb" 2> /dev/null || true
  rm -rf "$out"
}
trap cleanup EXIT
export DISPLAY=":$display" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/sdl.raw"
for _ in $(seq 50); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done
"$build/examples/soundtoy/soundtoy" --audio-capture "$out/cap.wav" > "$out/log" 2>&1 &
toy=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --name "^soundtoy$" 2> /dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { cat "$out/log"; echo "no window"; exit 1; }
sleep 2
xdotool key --window "$window" 1 3 E T 2> /dev/null || true
sleep 1
xdotool key --window "$window" Escape 2> /dev/null || true
for _ in $(seq 100); do kill -0 "$toy" 2> /dev/null || break; sleep 0.1; done
if kill -0 "$toy" 2> /dev/null; then echo "did not quit on Escape"; exit 1; fi
wait "$toy" || { cat "$out/log"; echo "exit status $?"; exit 1; }
toy=""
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
