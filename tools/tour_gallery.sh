#!/usr/bin/env bash
# A contact sheet of the tour's scenes from headless captures:
#   tools/tour_gallery.sh BUILD_DIR OUT.png
# One tile per scene, each labelled with the scene's name, four to a row: the
# scene's last capture (the flames have grown by then; the transitions scene is
# caught with a layer on). Needs ImageMagick's montage.
set -euo pipefail
build=$1 out=$2
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$here/tools/tour_captures.sh" "$build" "$work"
python3 "$here/tests/e2e/tour_check.py" "$here/examples/tour/bmp" "$work/log.txt" "$work"/frame-*.bmp > "$work/check" || {
  cat "$work/check" >&2
  echo "tour_gallery: a capture differs from its effect's rule" >&2
  exit 1
}
tiles=()
for scene in $(sed -n 's/^tour: [0-9]* scenes: //p' "$work/log.txt"); do
  if [ "$scene" = transitions ]; then
    pick=$(grep -E "^frame-[0-9]+\.bmp: frame [0-9]+ transitions \(kind (2|5|6|9|10|11|12) step [4-8]\): [1-9]" "$work/check" | head -1)
  elif [ "$scene" = wipes ]; then  # the one nearest half open
    pick=$(grep -E "^frame-[0-9]+\.bmp: frame [0-9]+ wipes: [1-9]" "$work/check" | awk -v logfile="$work/log.txt" '
      BEGIN { while ((getline line < logfile) > 0) if (match(line, /^tour frame=[0-9]+ scene=wipes .* clip=/)) {
                split(line, w, " "); k = substr(w[2], 7); c = line; sub(/.* clip=/, "", c); split(c, r, ",");
                shown[k] = (r[3] - r[1]) * (r[4] - r[2]) / (640 * 480) } }
      { d = shown[$3] - 0.5; if (d < 0) d = -d; if (best == "" || d < bestd) { best = $0; bestd = d } }
      END { print best }')
  else
    pick=$(grep -E "^frame-[0-9]+\.bmp: frame [0-9]+ $scene: [1-9]" "$work/check" | tail -n 1)
  fi
  [ -n "$pick" ] || pick=$(grep -E "^frame-[0-9]+\.bmp: frame [0-9]+ $scene[ :]" "$work/check" | head -1)
  [ -n "$pick" ] || { echo "tour_gallery: no capture of $scene" >&2; exit 1; }
  tiles+=(-label "$scene" "$work/${pick%%:*}")
done
font=$(fc-match -f '%{file}' 'IPAGothic')  # ImageMagick's default font may not be installed
/usr/bin/montage "${tiles[@]}" -font "$font" -tile 4x -geometry 320x240+6+6 -background '#101828' -fill white \
  -pointsize 16 -depth 8 "$out"
echo "tour_gallery: $((${#tiles[@]} / 3)) scenes in $out"
