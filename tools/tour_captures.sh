#!/usr/bin/env bash
# Runs the tour headless through all its scenes and captures frames of each:
#   tools/tour_captures.sh BUILD_DIR OUT_DIR
# OUT_DIR gets frame-NNNN.bmp captures and log.txt (the tour's check log, whose
# first line lists the scenes). Right is pressed every 90 frames;
# the tour keeps a press that comes during a transition until it ends.
set -euo pipefail
build=$1 out=$2
tour="$build/examples/tour/tour"
mkdir -p "$out"
scenes=$("$tour" --headless --frames 1 | sed -n 's/^tour: [0-9]* scenes: //p')
n=$(echo "$scenes" | wc -w)
script="$out/script.txt" caps=()
: > "$script"
for ((i = 0; i < n; i++)); do
  base=$((90 * i))
  for f in 40 47 52 58 63 71 77 84; do caps+=(--capture "$((base + f)):$out/frame-$(printf %04d $((base + f))).bmp"); done
  if ((i + 1 < n)); then
    echo "$((base + 88)) key down RIGHT" >> "$script"
    echo "$((base + 89)) key up RIGHT" >> "$script"
  fi
done
"$tour" --headless --frames $((90 * n)) --script "$script" "${caps[@]}" -- check > "$out/log.txt"
