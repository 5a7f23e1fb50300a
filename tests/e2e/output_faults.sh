# Outputs that meet a fault tell the truth: a WAV capture is a valid file while
# it is written (a SIGKILL or a second SIGTERM leaves a header that counts the
# samples it holds) and the recording is whole lines; a full disk ends the run
# with 1 and a message, the partial BMP removed, the WAV cut back to what its
# header counts; a windowed run without a sound card still captures the mix and
# says so in one line.
source "$(dirname "$0")/lib/common.sh"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
TOY="$BUILD_DIR/examples/soundtoy/soundtoy"
cd "$WORK"

# file size, RIFF size, data size of a WAV file, on one line.
wav_sizes() {
  python3 - "$1" <<'PY'
import os, struct, sys
d = open(sys.argv[1], "rb").read()
print(len(d), *(struct.unpack("<I", d[i:i + 4])[0] for i in (4, 40)) if len(d) >= 44 else (0, 0))
PY
}
# The header matches the data: RIFF = 36 + data, the file = 44 + data, whole frames.
# $4: the bytes the file may hold beyond what its header counts. A commit writes
# its samples, then the header that counts them: a SIGKILL between the two
# (a moment, but a busy machine can stop the writer there) leaves that one
# commit's samples uncounted, never a header that counts more than the file
# holds. (How often the header is brought up to date is pinned by the unit
# test AudioCapture.TheHeaderCountsTheSamplesWhileTheFileGrows.)
check_wav() {  # file, what, least data bytes, [uncounted bytes allowed]
  local extra
  read -r size riff data < <(wav_sizes "$1")
  extra=$((size - 44 - data))
  [ "$riff" = $((data + 36)) ] && [ "$extra" -ge 0 ] && [ "$extra" -le "${4:-0}" ] && [ $((data % 4)) = 0 ] ||
    fail "$2: the header does not match the data (file $size, RIFF $riff, data $data)"
  [ "$data" -ge "$3" ] || fail "$2: only $data bytes of sound"
}
# Waits (a generous limit, not an expectation) until the capture's header counts $2 bytes.
wait_for_header() {  # file, bytes, pid
  for _ in $(seq 1200); do
    if [ -s "$1" ]; then
      read -r _ _ data < <(wav_sizes "$1")
      [ "$data" -ge "$2" ] && return 0
    fi
    kill -0 "$3" 2>/dev/null || fail "the program ended before its capture grew: $(cat "$WORK/err.txt")"
    sleep 0.05
  done
  fail "the capture's header never counted $2 bytes"
}

# 1. Killed while capturing and recording: what is on disk is valid. The header
#    is brought up to date while the file grows; the recording is whole lines.
for how in KILL "TERM TERM"; do
  rm -f killed.wav killed.txt
  "$TOY" --headless --audio-capture killed.wav --record killed.txt >/dev/null 2>"$WORK/err.txt" &
  pid=$!
  wait_for_header killed.wav 352800 $pid  # two seconds of sound
  for sig in $how; do kill -"$sig" $pid; done
  set +e
  { wait $pid; } 2>/dev/null  # (no "Killed" report from the shell)
  set -e
  # At most one commit in flight: all that the capture's queue holds (2^19
  # samples) when a headless run, faster than real time, outruns its writer.
  check_wav killed.wav "killed by $how" 352800 $((2 ** 19 * 2))
  [ "$(tail -c 1 killed.txt | od -An -c | tr -d ' ')" = '\n' ] || fail "killed by $how: the recording ends inside a line"
  "$PILEFALL" --headless --frames 1 --script killed.txt 2>"$WORK/err.txt" ||
    fail "killed by $how: the recording does not read back: $(cat "$WORK/err.txt")"
done

# 2. A device that takes nothing: exit 1, and the message says why.
set +e
"$TOY" --headless --frames 60 --audio-capture /dev/full >/dev/null 2>"$WORK/err.txt"; status=$?
set -e
expect_status 1 $status "an audio capture into /dev/full"
grep -q "audio capture /dev/full could not be written (No space left on device)" "$WORK/err.txt" ||
  fail "no message about the full device: $(cat "$WORK/err.txt")"

# 3. A full disk: a small file system of our own.
FULL="$WORK/full"
mkdir -p "$FULL"
trap 'umount "$FULL" 2>/dev/null || true; cleanup' EXIT
if mount -t tmpfs -o size=256k tmpfs "$FULL" 2>/dev/null; then
  set +e
  "$PILEFALL" --headless --frames 5 --capture 3:"$FULL/shot.bmp" 2>"$WORK/err.txt"; status=$?
  set -e
  expect_status 1 $status "a capture on a full disk"
  grep -q "cannot write the capture of frame 3 to $FULL/shot.bmp (No space left on device)" "$WORK/err.txt" ||
    fail "no message about the full disk: $(cat "$WORK/err.txt")"
  [ -e "$FULL/shot.bmp" ] && fail "the partial capture was left behind ($(stat -c %s "$FULL/shot.bmp") bytes)"
  set +e
  "$TOY" --headless --frames 600 --audio-capture "$FULL/sound.wav" >/dev/null 2>"$WORK/err.txt"; status=$?
  set -e
  expect_status 1 $status "an audio capture on a full disk"
  grep -q "audio capture $FULL/sound.wav could not be written (No space left on device)" "$WORK/err.txt" ||
    fail "no message about the full disk: $(cat "$WORK/err.txt")"
  check_wav "$FULL/sound.wav" "the capture on a full disk" 44100
else
  echo "note: cannot mount a tmpfs here; the full-disk cases ran on /dev/full only" >&2
fi

# 4. A window without a sound card: the mix is captured all the same, and one line says
#    there is no sound output (no ALSA noise). The real clock runs: 90 frames, 1.5 s.
if [ ! -e /dev/snd ]; then
  set +e
  env -u SDL_AUDIODRIVER SDL_VIDEODRIVER=dummy "$TOY" --frames 90 --audio-capture windowed.wav \
    >/dev/null 2>"$WORK/err.txt"; status=$?
  set -e
  expect_status 0 $status "a windowed audio capture without a sound card"
  [ "$(wc -l <"$WORK/err.txt")" = 1 ] && grep -q "^note: no sound output (no sound card" "$WORK/err.txt" ||
    fail "not one line about the missing sound card: $(cat "$WORK/err.txt")"
  check_wav windowed.wav "the windowed capture" 176400
  python3 - windowed.wav <<'PY' || fail "the windowed capture is silent"
import array, sys
a = array.array("h", open(sys.argv[1], "rb").read()[44:])
assert max(abs(x) for x in a) > 1000
PY
fi
echo "ok"
