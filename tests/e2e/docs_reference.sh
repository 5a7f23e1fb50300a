# docs/reference.md names every public operation of include/om and nothing else.
source "$(dirname "$0")/lib/common.sh"
python3 "$SOURCE_DIR/tools/check_reference.py" "$SOURCE_DIR" || fail "docs/reference.md and the headers differ (see above)"
echo "ok"
