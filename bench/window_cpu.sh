#!/usr/bin/env bash
# CPU use of a real window on a display without a GPU: Pilefall and soundtoy
# under Xvfb (OpenGL there is drawn by the processor, so the present converts
# and scales into the window's image itself), with the vertical-blank wait on.
#
#   bench/window_cpu.sh [BUILD_DIR] [SECONDS]        (default: build, 10)
#
# For each program and scale: % of one core from /proc/PID/stat (utime + stime)
# over SECONDS after a 3 s start, for the program and for the X server (the
# window system's copy of the image lands there), and the frames shown (from
# OM_FRAME_TIMES).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${2:-10}
work=$(mktemp -d)
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# Large enough for the 640 x 480 picture at scale 3.
Xvfb -displayfd 3 -screen 0 2048x1536x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n 1 "$work/display")" SDL_AUDIODRIVER=dummy OMP_NUM_THREADS=1
export OM_RUNTIME_DIR="$work/run" OM_WINDOWS_DIR="$work/windows"
unset SDL_VIDEODRIVER
hz=$(getconf CLK_TCK)

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
frames() { [ -f "$work/frames" ] && wc -l <"$work/frames" || echo 0; }  # a build without OM_FRAME_TIMES: 0

measure() {  # label, program, args...
  local label=$1; shift
  rm -f "$work/frames"
  OM_FRAME_TIMES="$work/frames" "$@" >"$work/log" 2>&1 &
  local pid=$!
  sleep 3
  local p0 x0 p1 x1 f0 f1
  p0=$(ticks "$pid"); x0=$(ticks "$xvfb"); f0=$(frames)
  sleep "$seconds"
  p1=$(ticks "$pid"); x1=$(ticks "$xvfb"); f1=$(frames)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk -v l="$label" -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v f=$((f1 - f0)) -v s="$seconds" -v hz="$hz" \
    'BEGIN { printf "%-22s program %5.1f %%   X server %5.1f %%   %5.1f frames/s\n", l, 100 * p / hz / s, 100 * x / hz / s, f / s }'
}

for scale in 1 2 3; do measure "pilefall --scale $scale" "$build/src/game/pilefall" --scale "$scale"; done
for scale in 1 2 3; do measure "soundtoy --scale $scale" "$build/examples/soundtoy/soundtoy" --scale "$scale"; done
