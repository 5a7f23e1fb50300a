# SIGINT and SIGTERM end a run as the close button does, in both backends: the
# program shuts down and exits 0, and its capture files are whole.
source "$(dirname "$0")/lib/common.sh"

u32() { od -An -tu4 -j "$2" -N 4 "$1" | tr -d ' '; }
size() { stat -c %s "$1"; }

# Starts pilefall with the given options in the background, waits for its frame-5
# capture, sends the signal and checks the exit status and the files.
run_and_signal() {  # what, signal, options...
  local what=$1 sig=$2
  shift 2
  rm -f "$WORK/f5.bmp" "$WORK/sound.wav"
  "$PILEFALL" --capture "5:$WORK/f5.bmp" --audio-capture "$WORK/sound.wav" "$@" >"$WORK/out.txt" 2>&1 &
  local pid=$!
  captured_or_gone() { [ -s "$WORK/f5.bmp" ] || gone $pid; }
  wait_until 120 captured_or_gone
  [ -s "$WORK/f5.bmp" ] || { kill -9 $pid 2>/dev/null; fail "$what: no capture at frame 5: $(cat "$WORK/out.txt")"; }
  # Some sound on disk before the signal.
  sound_written() { [ "$(size "$WORK/sound.wav" 2>/dev/null || echo 0)" -gt 44 ] || gone $pid; }
  wait_until 120 sound_written
  kill -s "$sig" $pid
  local status=0
  if ! wait_for_exit $pid 120; then kill -9 $pid; fail "$what: SIG$sig did not end the run"; fi
  wait $pid || status=$?
  expect_status 0 $status "$what: SIG$sig"
  # The capture: a BMP whose header gives the file's size, 640 x 480.
  [ "$(head -c 2 "$WORK/f5.bmp")" = "BM" ] || fail "$what: the capture is no BMP"
  [ "$(u32 "$WORK/f5.bmp" 2)" = "$(size "$WORK/f5.bmp")" ] || fail "$what: the capture's size field is wrong"
  # The sound: a RIFF size of the file less 8, and a data chunk that ends with the file.
  local wav="$WORK/sound.wav" total
  total=$(size "$wav")
  [ "$(head -c 4 "$wav")" = "RIFF" ] || fail "$what: the sound capture is no RIFF file"
  [ "$(u32 "$wav" 4)" = "$((total - 8))" ] || fail "$what: RIFF size $(u32 "$wav" 4), file $total"
  [ "$(dd if="$wav" bs=1 skip=36 count=4 2>/dev/null)" = "data" ] || fail "$what: no data chunk at 36"
  [ "$(u32 "$wav" 40)" = "$((total - 44))" ] || fail "$what: data size $(u32 "$wav" 40), file $total"
  [ "$total" -gt 44 ] || fail "$what: the sound capture holds no sound"
}

unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
run_and_signal "headless" TERM --headless
run_and_signal "headless" INT --headless

if command -v Xvfb >/dev/null; then
  start_xvfb
  run_and_signal "window" TERM
  run_and_signal "window" INT
fi
echo "ok"
