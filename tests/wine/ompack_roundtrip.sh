# ompack.exe against the Linux tool: packs built from the same pictures and
# sounds are byte-identical, each tool reads the other's pack, and what it
# extracts is what the other extracts.
source "$(dirname "$0")/lib.sh"
OMPACK="$BUILD_DIR/tools/ompack/ompack"
cd "$WORK"
mkdir -p pictures sounds
cp "$SOURCE_DIR"/assets/bmp/*.bmp "$SOURCE_DIR"/examples/tour/bmp/sprite.bmp pictures/
# A Japanese file name travels as CP932 into the pack.
cp "$SOURCE_DIR/examples/tour/bmp/tiles.bmp" "pictures/タイル.bmp"
cp "$SOURCE_DIR"/tests/data/wav/go-audio-wav/kick.wav sounds/
find "$SOURCE_DIR/tests/data/wav" -name '*.wav' -size -200k | sort | head -4 | while read -r f; do
  cp "$f" "sounds/$(basename "$(dirname "$f")")-$(basename "$f")"
done

for kind in pictures sounds; do
  "$OMPACK" "$kind" "linux-$kind.pak" "$kind" >"linux-$kind.log" 2>&1 || fail "ompack $kind failed: $(cat "linux-$kind.log")"
  wine_run "$WIN_OMPACK" "$kind" "windows-$kind.pak" "$kind" >"windows-$kind.log" 2>&1 ||
    fail "ompack.exe $kind failed: $(cat "windows-$kind.log")"
  cmp "linux-$kind.pak" "windows-$kind.pak" || fail "the $kind packs differ"
  # Each reads the other's pack: the same list, the same extracted files.
  "$OMPACK" list "windows-$kind.pak" >"list-linux.txt" || fail "ompack cannot list ompack.exe's $kind pack"
  wine_run "$WIN_OMPACK" list "linux-$kind.pak" | tr -d '\r' >"list-windows.txt" ||
    fail "ompack.exe cannot list ompack's $kind pack"
  diff <(sed 's/^[^:]*: //' list-linux.txt) <(sed 's/^[^:]*: //' list-windows.txt) ||
    fail "the two tools list the $kind pack differently"
  "$OMPACK" extract "windows-$kind.pak" "out-linux-$kind" >/dev/null || fail "ompack cannot extract the $kind pack"
  wine_run "$WIN_OMPACK" extract "linux-$kind.pak" "out-windows-$kind" >/dev/null ||
    fail "ompack.exe cannot extract the $kind pack"
  diff -r "out-linux-$kind" "out-windows-$kind" >/dev/null || fail "the extracted $kind differ: $(diff -rq "out-linux-$kind" "out-windows-$kind")"
  wine_run "$WIN_OMPACK" verify "linux-$kind.pak" >/dev/null || fail "ompack.exe does not verify the $kind pack"
  echo "$kind: $(wc -c <"linux-$kind.pak") bytes, $(ls "out-linux-$kind" | wc -l) entries, identical"
done
ls out-windows-pictures | grep -q 'タイル.BMP' || fail "the Japanese entry name did not come back: $(ls out-windows-pictures)"
