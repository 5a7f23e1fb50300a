# Pilefall in a real window under X: the arrow key moves the falling piece and
# a screenshot shows it landed where the key sent it.
source "$(dirname "$0")/lib/common.sh"
start_xvfb
CONVERT=/usr/bin/convert
BLOCKS="$BUILD_DIR/src/game/bmp/block.bmp"

# The colour of one pixel of an image, as "r,g,b".
pixel() { "$CONVERT" "$1" -crop "1x1+$2+$3" -depth 8 txt:- | awk 'NR==2 {gsub(/[()]/, "", $2); print $2}'; }
near() {  # "r,g,b" "r,g,b": every channel within 12
  awk -v a="$1" -v b="$2" 'BEGIN { split(a, x, ","); split(b, y, ",");
    for (i = 1; i <= 3; i++) { d = x[i] - y[i]; if (d < 0) d = -d; if (d > 12) exit 1 } }'
}

export OM_FRAME_TIMES="$WORK/frames.txt"
# The piece falls by the clock (about 3.6 s to the floor), so on a slow machine
# it may land before a press that waits for anything. The presser is started
# before the game: one xdotool, already running, that gives the window the
# keyboard focus as soon as it is mapped (there is no window manager to give it)
# and puts the key down. A key down before the first piece moves it on its
# first frame, and a held key moves it once; it is held for many frames
# (counted, as a busy machine makes frames slow).
xdotool search --sync --onlyvisible --name '^Pilefall$' windowfocus --sync keydown Left >"$WORK/presser.log" 2>&1 &
presser=$!
"$PILEFALL" --scale 1 >"$WORK/game.log" 2>&1 &
game=$!
id=$(wait_for_window Pilefall "$game") || fail "no window appeared: $(cat "$WORK/game.log")"
wait_for_exit "$presser" || fail "xdotool did not press the key: $(cat "$WORK/presser.log")"
wait "$presser" || fail "xdotool could not press the key: $(cat "$WORK/presser.log")"
wait_frames "$OM_FRAME_TIMES" 30 "the game"
xdotool keyup Left
# Board cell (c, 11) is drawn at client (170 + 30c, 450); compare the middle of each cell with the tile's middle.
cell() { pixel "$WORK/screen.png" $((170 + 30 * $1 + 15)) $((450 + 15)); }
tile() { pixel "$BLOCKS" $((30 * $1 + 15)) 15; }
shoot() { xwd -silent -id "$id" | "$CONVERT" xwd:- "$WORK/screen.png" 2>/dev/null; }  # the window's own pixels
# The piece moves a whole pixel a frame at most, so when it lands depends on the
# frame rate: look until the floor row shows blocks (the next piece lands on
# them several seconds later).
landed=""
floor_shows_blocks() { shoot && { near "$(cell 1)" "$(tile 5)" || near "$(cell 2)" "$(tile 5)"; }; }
wait_until 240 floor_shows_blocks && landed=yes
xdotool key --clearmodifiers Escape
wait_for_exit "$game" || { kill "$game" 2>/dev/null || true; fail "Escape did not end the game"; }
wait "$game"; expect_status 0 $? "the game after Escape"

[ -n "$landed" ] || fail "no piece landed"
near "$(cell 1)" "$(tile 5)" || fail "column 1 does not show the left block: $(cell 1) vs $(tile 5)"
near "$(cell 2)" "$(tile 2)" || fail "column 2 does not show the right block: $(cell 2) vs $(tile 2)"
near "$(cell 3)" "$(tile 2)" && fail "column 3 shows a block: the key did not move the piece"
echo "ok"
