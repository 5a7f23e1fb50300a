# soundtoy.exe's mixed sound under Wine against the Linux program's: the same
# script (plain copies, a chord, an echo, the streamed pack entry, the melody)
# gives a byte-identical --audio-capture, and the capture holds sound. Both
# run without MIDI music (the Windows build has no synthesizer; on Linux the
# SoundFont is taken away), so the file is the framework's own mixing.
source "$(dirname "$0")/lib.sh"
SOUNDTOY="$BUILD_DIR/examples/soundtoy/soundtoy"
cat >"$WORK/play.txt" <<'SCRIPT'
7 key down 1
9 key up 1
31 key down 3
33 key up 3
53 key down E
55 key up E
77 key down L
79 key up L
101 key down M
103 key up M
167 key down 2
168 key up 2
SCRIPT
# Each program writes its sounds beside itself: a copy of each of its own.
mkdir -p "$WORK/linux" "$WORK/windows"
cp "$SOUNDTOY" "$WORK/linux/"
cp -r "$(dirname "$WIN_SOUNDTOY")"/. "$WORK/windows/"
OM_SOUNDFONT="$WORK/none.sf2" "$WORK/linux/soundtoy" --headless --frames 240 --script "$WORK/play.txt" \
  --audio-capture "$WORK/linux.wav" >"$WORK/linux.log" 2>&1 || fail "soundtoy on Linux failed: $(cat "$WORK/linux.log")"
wine_run "$WORK/windows/soundtoy.exe" --headless --frames 240 --script "$WORK/play.txt" \
  --audio-capture "$WORK/windows.wav" >"$WORK/windows.log" 2>&1 || fail "soundtoy.exe failed: $(cat "$WORK/windows.log")"
size=$(stat -c %s "$WORK/windows.wav")
# 240 frames of 1/60 s: 4 s of 44100 Hz 16-bit stereo after the 44-byte header.
[ "$size" = $((44 + 4 * 44100 * 4)) ] || fail "soundtoy.exe's capture has $size bytes"
cmp "$WORK/linux.wav" "$WORK/windows.wav" || fail "the two captures differ"
loud=$(tail -c +45 "$WORK/windows.wav" | tr -d '\000' | wc -c)
[ "$loud" -gt 200000 ] || fail "the capture is nearly silent ($loud non-zero bytes)"
echo "capture: $size bytes, identical to Linux's, $loud non-zero bytes"
