# The game without its pictures under Wine: an error box for each, the
# picture's Windows path on stderr and in DEBUG.TXT, and exit status 1.
source "$(dirname "$0")/lib.sh"
mkdir -p "$WORK/bare"
cp "$WIN_PILEFALL" "$WORK/bare/pilefall.exe"
cd "$WORK/bare"
set +e
wine_run ./pilefall.exe --headless --frames 3 >"$WORK/out.txt" 2>"$WORK/err.txt"
status=$?
set -e
expect_status 1 "$status" "a run that showed error boxes"
[ "$(grep -c 'BMPファイルを読み込めません' "$WORK/err.txt")" = 2 ] || fail "two missing pictures should show two boxes: $(cat "$WORK/err.txt")"
# Wine shows the folder as drive Z: with backslashes, as a Windows program sees it.
windows_dir="Z:$(echo "$WORK/bare" | tr / '\\')"
grep -qF "cannot read $windows_dir\\bmp\\block.bmp" "$WORK/err.txt" ||
  fail "the Windows path of block.bmp ($windows_dir\\bmp\\block.bmp) is not on stderr: $(cat "$WORK/err.txt")"
grep -qF "cannot read $windows_dir\\bmp\\back.bmp" DEBUG.TXT || fail "the debug log does not name the missing picture: $(cat DEBUG.TXT)"
# The log is a Windows text file.
grep -q $'\r$' DEBUG.TXT || fail "DEBUG.TXT has no CRLF line ends"
echo "ok"
