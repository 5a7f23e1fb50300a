#!/usr/bin/env bash
# Frame rate of the windowed game under load: Pilefall at --scale 2 under Xvfb
# (processor-drawn OpenGL, so our own present) for SECONDS while every other
# core runs a busy loop (started here, ended by timeout and on exit). Prints
# the histogram of frame times (OM_FRAME_TIMES) and the frames per second.
#
#   bench/window_load.sh [BUILD_DIR] [SECONDS] [SCALE]   (default: build, 30, 2)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${2:-30}
scale=${3:-2}
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 2048x1536x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n 1 "$work/display")" SDL_AUDIODRIVER=dummy OMP_NUM_THREADS=1
export OM_RUNTIME_DIR="$work/run" OM_WINDOWS_DIR="$work/windows"
unset SDL_VIDEODRIVER

busy=$(( $(getconf _NPROCESSORS_ONLN) - 1 ))
for _ in $(seq "$busy"); do
  timeout $((seconds + 10)) sh -c 'while :; do :; done' &
  pids+=($!)
done
OM_FRAME_TIMES="$work/frames" "$build/src/game/pilefall" --scale "$scale" >"$work/log" 2>&1 &
game=$!
pids+=("$game")
sleep 3
skip=$(wc -l <"$work/frames")
sleep "$seconds"
kill "$game" 2>/dev/null || true
tail -n +"$((skip + 1))" "$work/frames" | head -n -1 >"$work/measured"
echo "scale $scale, $busy other cores busy, $seconds s:"
awk -v s="$seconds" '
  { ms = $1 / 1000; n++; total += ms; b = int(ms); if (b > 40) b = 40; h[b]++; if (ms > max) max = ms
    if (ms > 20) late++ }
  END {
    printf "  %d frames, %.1f frames/s, mean %.2f ms, longest %.2f ms, %d frames over 20 ms\n", n, n / (total / 1000), total / n, max, late
    for (b = 0; b <= 40; b++) if (h[b]) printf "  %2d-%2d ms %s%5d\n", b, b + 1, (b == 40 ? "+" : " "), h[b]
  }' "$work/measured"
