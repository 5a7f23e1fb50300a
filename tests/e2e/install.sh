# cmake --install into a temporary prefix, then a tiny game built against the
# installed package three times (find_package with g++ and with clang, setting
# no language level and holding Japanese literals, and pkg-config) runs and draws
# its picture and text; the installed Pilefall runs from its link in bin/.
# (The tutorial's game is built from its page by tutorial.sh.)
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

for cxx in g++ clang++; do
  CXX=$cxx cmake -S "$SRC" -B "$WORK/tiny-$cxx" -G Ninja -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_CXX_FLAGS="$CXX_FLAGS" \
    >"$WORK/tiny-$cxx.log" 2>&1 || fail "$cxx: configuring against the package failed: $(tail -20 "$WORK/tiny-$cxx.log")"
  cmake --build "$WORK/tiny-$cxx" >>"$WORK/tiny-$cxx.log" 2>&1 ||
    fail "$cxx: building against the package failed: $(tail -20 "$WORK/tiny-$cxx.log")"
  run_tiny "$WORK/tiny-$cxx/tinygame" "cmake-$cxx"
done
# The package names its dependencies as their own pkg-config files do, never a path of this machine.
grep -q '^Requires:.* fluidsynth' "$PREFIX/lib/pkgconfig/om.pc" || fail "om.pc does not require fluidsynth: $(cat "$PREFIX/lib/pkgconfig/om.pc")"
grep -E -q '^Libs:.*/[^ ]*\.so' "$PREFIX/lib/pkgconfig/om.pc" && fail "om.pc links a library by its path: $(grep '^Libs' "$PREFIX/lib/pkgconfig/om.pc")"
grep -q '/libfluidsynth' "$PREFIX"/lib/cmake/om/*.cmake && fail "the CMake package links FluidSynth by its path"

mkdir -p "$WORK/tiny-pc"
export PKG_CONFIG_PATH="$PREFIX/lib/pkgconfig"
# shellcheck disable=SC2046
g++ -std=c++20 $CXX_FLAGS "$SRC/tinygame.cpp" -o "$WORK/tiny-pc/tinygame" $(pkg-config --cflags --libs om) \
  >"$WORK/tiny-pc.log" 2>&1 || fail "building with pkg-config failed: $(tail -20 "$WORK/tiny-pc.log")"
run_tiny "$WORK/tiny-pc/tinygame" pkgconfig
echo "ok"
