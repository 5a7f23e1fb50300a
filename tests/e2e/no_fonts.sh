# No fonts at all (fontconfig finds none): the programs run, draw no text and end cleanly.
source "$(dirname "$0")/lib/common.sh"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
mkdir -p "$WORK/nofonts" "$WORK/fccache"
cat >"$WORK/fonts.conf" <<CONF
<?xml version="1.0"?>
<fontconfig><dir>$WORK/nofonts</dir><cachedir>$WORK/fccache</cachedir></fontconfig>
CONF
export FONTCONFIG_FILE="$WORK/fonts.conf"
"$PILEFALL" --headless --frames 60 --capture "30:$WORK/game.bmp" >"$WORK/game.out" 2>&1 ||
  fail "pilefall without fonts: $(tail -5 "$WORK/game.out")"
[ "$(stat -c %s "$WORK/game.bmp")" -eq 921654 ] || fail "pilefall without fonts: no whole capture"
"$BUILD_DIR/examples/soundtoy/soundtoy" --headless --frames 60 >"$WORK/toy.out" 2>&1 ||
  fail "soundtoy without fonts: $(tail -5 "$WORK/toy.out")"
echo "ok"
