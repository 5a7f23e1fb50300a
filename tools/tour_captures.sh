#!/usr/bin/env bash
# Runs the tour headless through all its scenes and captures frames of each:
#   tools/tour_captures.sh BUILD_DIR OUT_DIR
# OUT_DIR gets frame-NNNN.bmp captures and log.txt (the tour's check log, whose
# first line lists the scenes). Right is pressed at the end of each scene's
# stay; the tour keeps a press that comes during a transition until it ends.
set -euo pipefail
build=$1 out=$2
tour="$build/examples/tour/tour"
mkdir -p "$out"
scenes=$("$tour" --headless --frames 1 | sed -n 's/^tour: [0-9]* scenes: //p')
n=$(echo "$scenes" | wc -w)
script="$out/script.txt" caps=()
: > "$script"
# The first scene (the transitions) stays long enough to run all thirteen kinds.
first=600 stay=90 end=0
for ((i = 0; i < n; i++)); do
  if ((i == 0)); then base=0 len=$first; else base=$((first + stay * (i - 1))) len=$stay; fi
  for ((f = (i == 0 ? 14 : 40); f < len - 4; f += (i == 0 ? 4 : 7))); do
    caps+=(--capture "$((base + f)):$out/frame-$(printf %04d $((base + f))).bmp")
  done
  end=$((base + len))
  if ((i + 1 < n)); then
    echo "$((end - 2)) key down RIGHT" >> "$script"
    echo "$((end - 1)) key up RIGHT" >> "$script"
  fi
done
"$tour" --headless --frames "$end" --script "$script" "${caps[@]}" -- check > "$out/log.txt"
