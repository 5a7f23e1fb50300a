# The gallery script makes its contact sheet: one tile per scene of the tour.
source "$(dirname "$0")/lib/common.sh"
"$SOURCE_DIR/tools/tour_gallery.sh" "$BUILD_DIR" "$WORK/gallery.png" >"$WORK/out" 2>&1 || fail "$(tail -20 "$WORK/out")"
n=$(sed -n 's/^tour: \([0-9]*\) scenes:.*/\1/p' < <("$BUILD_DIR/examples/tour/tour" --headless --frames 1))
size=$(/usr/bin/identify -format '%w %h' "$WORK/gallery.png")
w=${size% *} h=${size#* }
rows=$(((n + 3) / 4))
[ "$w" -eq $((4 * 332)) ] || fail "the sheet is $w wide, expected four tiles of 332"
[ "$h" -ge $((rows * 252)) ] || fail "the sheet is $h high, expected $rows rows of at least 252"
echo ok
