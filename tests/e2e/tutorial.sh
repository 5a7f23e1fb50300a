# docs/tutorial.md as a reader follows it: the blocks the page marks with
# <!-- tutorial-run --> are taken from the page (never copied here) and run in
# order in one shell, as typed, with a home folder of their own: the install
# into ~/.local, the copy of the tutorial's folder, the build against the
# installed package, the packs made by the installed ompack and a headless run.
# The steps before them (the dependencies and the project's own build) are this
# build's. Then the built game runs a scripted session: no error box, exit 0,
# and the count it keeps in its settings file.
source "$(dirname "$0")/lib/common.sh"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER PKG_CONFIG_PATH CMAKE_PREFIX_PATH
export SDL_AUDIODRIVER=dummy
export HOME="$WORK/home"
mkdir -p "$HOME"
# The reader's clone: its build folder is this build, its pages the source's.
CLONE="$WORK/clone"
mkdir -p "$CLONE"
ln -s "$BUILD_DIR" "$CLONE/build"
ln -s "$SOURCE_DIR/docs" "$CLONE/docs"

python3 - "$SOURCE_DIR/docs/tutorial.md" "$WORK/steps.sh" <<'PY' || fail "no steps marked in docs/tutorial.md"
import re, sys
page = open(sys.argv[1], encoding="utf-8").read()
blocks = re.findall(r"<!-- tutorial-run -->\n```sh\n(.*?)```", page, re.S)
assert len(blocks) >= 4, f"{len(blocks)} marked blocks"
open(sys.argv[2], "w").write("".join(blocks))
PY
(cd "$CLONE" && bash -euo pipefail "$WORK/steps.sh") >"$WORK/steps.log" 2>"$WORK/steps.err" ||
  fail "the tutorial's commands failed ($?):
$(cat "$WORK/steps.sh")
--- stderr:
$(tail -30 "$WORK/steps.err")"
GAME="$HOME/catch/build"
grep -q "エラー発生" "$WORK/steps.err" && fail "the tutorial's run showed an error box: $(cat "$WORK/steps.err")"
[ -x "$HOME/.local/bin/ompack" ] || fail "ompack is not in ~/.local/bin"
[ -s "$GAME/shot.bmp" ] || fail "the tutorial's run wrote no capture"
grep -q "BLOCK.BMP" "$WORK/steps.log" || fail "ompack list does not name the block: $(cat "$WORK/steps.log")"

# The page shows the tutorial's CMakeLists.txt as it is (comments aside).
python3 - "$SOURCE_DIR/docs/tutorial.md" "$SOURCE_DIR/docs/tutorial/CMakeLists.txt" <<'PY' ||
import re, sys
shown = re.search(r"`docs/tutorial/CMakeLists.txt`:\n\n```cmake\n(.*?)```", open(sys.argv[1]).read(), re.S).group(1)
real = "".join(re.sub(r"\s*#.*", "", line).rstrip() + "\n" for line in open(sys.argv[2]) if not line.startswith("#"))
assert shown == real, f"the page shows:\n{shown}\nthe file is:\n{real}"
PY
  fail "docs/tutorial.md shows another CMakeLists.txt than docs/tutorial/CMakeLists.txt"

# As the page says, CXX=clang++ builds the same game with clang (Japanese texts included).
(cd "$HOME/catch" && CXX=clang++ cmake -S . -B "$WORK/clang" -G Ninja -DCMAKE_PREFIX_PATH="$HOME/.local" &&
  cmake --build "$WORK/clang") >"$WORK/clang.log" 2>&1 || fail "the tutorial does not build with clang: $(tail -20 "$WORK/clang.log")"
cp -r "$GAME/art" "$GAME/data" "$WORK/clang/"
(cd "$WORK/clang" && ./catch --headless --frames 30 --capture 30:"$WORK/clang.bmp" 2>"$WORK/clang.err") ||
  fail "the clang build of the tutorial failed ($?): $(cat "$WORK/clang.err")"
grep -q "エラー発生" "$WORK/clang.err" && fail "the clang build showed an error box: $(cat "$WORK/clang.err")"

# A session: Space rings the bell (and counts), Right moves, Return changes the scene, Escape quits.
printf '5 key down SPACE\n6 key up SPACE\n8 key down RIGHT\n30 key up RIGHT\n31 key down RETURN\n32 key up RETURN\n70 key down ESCAPE\n' \
  >"$WORK/session.txt"
(cd "$WORK" && "$GAME/catch" --headless --script "$WORK/session.txt" --capture 20:"$WORK/session.bmp" \
  2>"$WORK/session.err") || fail "the tutorial's game failed ($?): $(cat "$WORK/session.err")"
grep -q "エラー発生" "$WORK/session.err" && fail "the session showed an error box: $(cat "$WORK/session.err")"
[ "$(cat "$GAME/best.dat" 2>/dev/null)" = 1 ] || fail "the tutorial's game did not keep its count: $(cat "$WORK/session.err")"
# The frame shows the shipped pictures: the sky at the top, the block on the ground.
python3 - "$WORK/session.bmp" <<'PY' || fail "the capture does not show the tutorial's pictures"
import sys
d = open(sys.argv[1], "rb").read()
w, h = int.from_bytes(d[18:22], "little"), int.from_bytes(d[22:26], "little")
row = (w * 3 + 3) // 4 * 4
def px(x, y):
    o = 54 + (h - 1 - y) * row + 3 * x
    b, g, r = d[o:o + 3]
    return r, g, b
sky = px(100, 200)
assert sky[2] > sky[0] + 40, ("sky", sky)           # blue above red
assert px(320, 470)[0] > px(320, 470)[2], "soil"   # brown: red above blue
block = [px(x, 435) for x in range(0, 640)]
assert any(r > 200 and 100 < g < 160 and b < 80 for r, g, b in block), "the orange block on the ground"
PY
[ -n "${KEEP_TUTORIAL_CAPTURE:-}" ] && cp "$WORK/session.bmp" "$KEEP_TUTORIAL_CAPTURE"
echo "ok"
