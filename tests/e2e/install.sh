# cmake --install into a temporary prefix, then a tiny game built against the
# installed package twice (find_package and pkg-config) runs and draws its
# picture and text; the installed Pilefall runs from its link in bin/.
source "$(dirname "$0")/lib/common.sh"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
PREFIX="$WORK/prefix"
cmake --install "$BUILD_DIR" --prefix "$PREFIX" >"$WORK/install.log" 2>&1 || fail "install failed: $(tail -5 "$WORK/install.log")"
for f in bin/pilefall lib/pilefall/pilefall lib/pilefall/bmp/block.bmp lib/pilefall/bmp/back.bmp \
         lib/libom.a lib/libomplatform.a lib/libommain.a include/om/om.h include/win/types.h \
         lib/cmake/om/omConfig.cmake lib/pkgconfig/om.pc \
         share/applications/pilefall.desktop share/icons/hicolor/64x64/apps/pilefall.png; do
  [ -e "$PREFIX/$f" ] || fail "not installed: $f"
done
[ -L "$PREFIX/bin/pilefall" ] || fail "bin/pilefall is not a link to the game's folder"
grep -q '^Exec=pilefall$' "$PREFIX/share/applications/pilefall.desktop" || fail "the desktop entry does not start pilefall"
# The installed game finds its pictures beside itself when started through the link.
(cd "$WORK" && "$PREFIX/bin/pilefall" --headless --frames 3 --capture 3:"$WORK/game.bmp" 2>"$WORK/game.err") ||
  fail "the installed game failed: $(cat "$WORK/game.err")"
grep -q "BMP" "$WORK/game.err" && fail "the installed game did not find its pictures: $(cat "$WORK/game.err")"

# The tiny game's own folder: its program and its picture.
SRC="$SOURCE_DIR/tests/e2e/tinygame"
printf '10 key down ESCAPE\n' >"$WORK/escape.txt"
# Sanitizer builds need the same flags where the compiler builds the tiny game.
CXX_FLAGS=""
grep -q '^CMAKE_BUILD_TYPE:STRING=Sanitize' "$BUILD_DIR/CMakeCache.txt" && CXX_FLAGS="-fsanitize=address,undefined"
run_tiny() {  # program, label
  local dir
  dir=$(dirname "$1")
  cp "$PREFIX/lib/pilefall/bmp/block.bmp" "$dir/block.bmp"
  (cd "$WORK" && "$1" --headless --frames 1000 --script "$WORK/escape.txt" --capture 5:"$WORK/$2.bmp" 2>"$WORK/$2.err") ||
    fail "$2: the tiny game failed ($?): $(cat "$WORK/$2.err")"
  [ -s "$WORK/$2.bmp" ] || fail "$2: no capture"
  # The picture is drawn at (100, 100): a tile's middle is not black. BMP rows run bottom up, 3 bytes a pixel.
  python3 - "$WORK/$2.bmp" <<'PY' || fail "$2: the capture does not show the picture and the text"
import sys
d = open(sys.argv[1], "rb").read()
w, h = int.from_bytes(d[18:22], "little"), int.from_bytes(d[22:26], "little")
row = (w * 3 + 3) // 4 * 4
def px(x, y):
    o = 54 + (h - 1 - y) * row + 3 * x
    return d[o:o + 3]
assert px(115, 115) != b"\0\0\0", "picture"
assert any(px(x, y) != b"\0\0\0" for x in range(100, 180) for y in range(200, 216)), "text"
assert px(50, 50) == b"\0\0\0", "background"
PY
}

cmake -S "$SRC" -B "$WORK/tiny-cmake" -G Ninja -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_CXX_FLAGS="$CXX_FLAGS" \
  >"$WORK/tiny-cmake.log" 2>&1 || fail "configuring against the package failed: $(tail -20 "$WORK/tiny-cmake.log")"
cmake --build "$WORK/tiny-cmake" >>"$WORK/tiny-cmake.log" 2>&1 || fail "building against the package failed: $(tail -20 "$WORK/tiny-cmake.log")"
run_tiny "$WORK/tiny-cmake/tinygame" cmake

mkdir -p "$WORK/tiny-pc"
export PKG_CONFIG_PATH="$PREFIX/lib/pkgconfig"
# shellcheck disable=SC2046
g++ -std=c++20 $CXX_FLAGS "$SRC/tinygame.cpp" -o "$WORK/tiny-pc/tinygame" $(pkg-config --cflags --libs om) \
  >"$WORK/tiny-pc.log" 2>&1 || fail "building with pkg-config failed: $(tail -20 "$WORK/tiny-pc.log")"
run_tiny "$WORK/tiny-pc/tinygame" pkgconfig
# The tutorial's game: its packs made by the installed ompack, a sound, a settings
# file, two scenes; a run without any error box ends with 0.
TUT="$WORK/tutorial"
cmake -S "$SOURCE_DIR/docs/tutorial" -B "$TUT" -G Ninja -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_CXX_FLAGS="$CXX_FLAGS" \
  >"$WORK/tutorial.log" 2>&1 && cmake --build "$TUT" >>"$WORK/tutorial.log" 2>&1 ||
  fail "the tutorial does not build against the package: $(tail -20 "$WORK/tutorial.log")"
mkdir -p "$TUT/art" "$TUT/sfx" "$TUT/data"
cp "$PREFIX/lib/pilefall/bmp/back.bmp" "$TUT/art/back.bmp"
cp "$PREFIX/lib/pilefall/bmp/block.bmp" "$TUT/block.bmp"
python3 - "$TUT/sfx/bell.wav" <<'PY'
import math, struct, sys
rate, n = 22050, 4410
data = b"".join(struct.pack("<h", int(8000 * math.sin(i * 2 * math.pi * 880 / rate))) for i in range(n))
head = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16)
open(sys.argv[1], "wb").write(head + b"data" + struct.pack("<I", len(data)) + data)
PY
"$PREFIX/bin/ompack" pictures "$TUT/data/pictures.pak" "$TUT/block.bmp" >/dev/null || fail "the installed ompack failed (pictures)"
"$PREFIX/bin/ompack" sounds "$TUT/data/sounds.pak" "$TUT/sfx" >/dev/null || fail "the installed ompack failed (sounds)"
printf '5 key down SPACE\n6 key up SPACE\n8 key down RIGHT\n30 key up RIGHT\n31 key down RETURN\n32 key up RETURN\n70 key down ESCAPE\n' >"$WORK/tutorial.txt"
(cd "$WORK" && "$TUT/catch" --headless --script "$WORK/tutorial.txt" --capture 20:"$WORK/tutorial.bmp" 2>"$WORK/tutorial.err") ||
  fail "the tutorial's game failed ($?): $(cat "$WORK/tutorial.err")"
[ "$(cat "$TUT/best.dat" 2>/dev/null)" = 1 ] || fail "the tutorial's game did not keep its count: $(cat "$WORK/tutorial.err")"
[ -n "${KEEP_TUTORIAL_CAPTURE:-}" ] && cp "$WORK/tutorial.bmp" "$KEEP_TUTORIAL_CAPTURE"
echo "ok"
