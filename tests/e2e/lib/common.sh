# Shared by the end-to-end tests: where things are, and checks that explain themselves.
set -euo pipefail
BUILD_DIR=$(cd "$1" && pwd)
SOURCE_DIR=$(cd "$2" && pwd)
PILEFALL="$BUILD_DIR/src/game/pilefall"
WORK=$(mktemp -d)
export OM_RUNTIME_DIR="$WORK/runtime"
export OM_WINDOWS_DIR="$WORK/windows"
XVFB_PID=""
cleanup() {
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  [ -n "${KEEP_WORK:-}" ] && echo "kept $WORK" >&2 || rm -rf "$WORK"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
expect_status() {  # expected, actual, what
  [ "$1" = "$2" ] || fail "$3: exit status $2, expected $1"
}

# Starts a private Xvfb and points DISPLAY at it. Xvfb picks a free display
# number itself (-displayfd), so parallel runs never race for one.
# $1: the screen, WIDTHxHEIGHTxDEPTH (default 1280x1024x24).
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "${1:-1280x1024x24}" -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 600); do
    if [ -s "$WORK/display" ]; then
      export DISPLAY=":$(head -n 1 "$WORK/display")"
      unset SDL_VIDEODRIVER
      return 0
    fi
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  fail "could not start Xvfb: $(cat "$WORK/xvfb.log")"
}

# Waits until a window titled $1 is mapped (a slow machine under the sanitizers
# can take many seconds to start); prints its id.
wait_for_window() {
  local id=""
  for _ in $(seq 1200); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}
