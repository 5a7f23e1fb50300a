# soundtoy headless: 240 frames of 1/60 s give exactly 4 s of mixed output in
# the capture file, and it is not silent.
set -eu
build=$1
out=$(mktemp -d)
export OM_RUNTIME_DIR="$out/run"  # its own single-instance lock
trap 'rm -rf "$out"' EXIT
"$build/examples/soundtoy/soundtoy" --headless --frames 240 --audio-capture "$out/cap.wav" > "$out/log" 2>&1
grep -q "sound on" "$out/log"
size=$(stat -c %s "$out/cap.wav")
[ "$size" -eq $((44 + 4 * 44100 * 4)) ] || { echo "capture of $size bytes"; exit 1; }
[ "$(head -c 4 "$out/cap.wav")" = RIFF ] || { echo "no RIFF header"; exit 1; }
[ "$(head -c 16 "$out/cap.wav" | tail -c 8)" = "WAVEfmt " ] || { echo "no WAVE format"; exit 1; }
# The music starts at once: the first half second already holds sound.
loud=$(tail -c +45 "$out/cap.wav" | head -c 88200 | tr -d '\000' | wc -c)
[ "$loud" -gt 40000 ] || { echo "first half second nearly silent ($loud non-zero bytes)"; exit 1; }
echo ok
