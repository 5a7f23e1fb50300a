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

# A failure in a real-window test also says how its X server is, since a
# program that finds no display fails for the server's sake.
xvfb_state() {
  [ -n "$XVFB_PID" ] || return 0
  if kill -0 "$XVFB_PID" 2>/dev/null; then
    echo "(Xvfb on ${DISPLAY:-?} is running)"
  else
    echo "(Xvfb on ${DISPLAY:-?} has ended: $(tail -5 "$WORK/xvfb.log" 2>/dev/null))"
  fi
}
fail() { echo "FAIL: $* $(xvfb_state)" >&2; exit 1; }
expect_status() {  # expected, actual, what
  [ "$1" = "$2" ] || fail "$3: exit status $2, expected $1"
}

# Waits until a command succeeds, polling; the limit is generous (a loaded
# 2-core machine under the sanitizers is slow), never an expectation.
#   wait_until SECONDS COMMAND...
wait_until() {
  local limit=$1 end
  shift
  end=$((SECONDS + limit))
  while :; do
    "$@" && return 0
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.05
  done
}

# Frames a program has shown, from its OM_FRAME_TIMES file (one line per frame
# after the first, written as it runs): a run's own clock, whatever the load.
frames_shown() {  # file
  local n=0
  [ -f "$1" ] && n=$(wc -l <"$1")
  echo $((n > 0 ? n + 1 : 0))
}
frames_reach() { [ "$(frames_shown "$1")" -ge "$2" ]; }  # file, frame
# Waits until N more frames than now have been shown (a held key is then seen
# by the program's frame loop however slowly it runs).
wait_frames() {  # file, frames, what
  local target=$(( $(frames_shown "$1") + $2 ))
  wait_until 120 frames_reach "$1" "$target" || fail "${3:-the program} stopped showing frames (at $(frames_shown "$1"), waiting for $target)"
}

# Starts a private Xvfb and points DISPLAY at it. Xvfb picks a free display
# number itself (-displayfd), so parallel runs never race for one. -noreset:
# by default the server resets when its last client leaves, and a client
# connecting meanwhile is dropped ("cannot open display"), so a program
# started while the test's own xdotool disconnects would find no display.
# $1: the screen, WIDTHxHEIGHTxDEPTH (default 1280x1024x24).
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "${1:-1280x1024x24}" -nolisten tcp -noreset 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  local end=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$end" ]; do
    # The number is complete with its newline (the file may not even be made
    # yet); the server is ready once a client is answered on it.
    if [ -s "$WORK/display" ] && [ "$(wc -l <"$WORK/display")" -ge 1 ]; then
      export DISPLAY=":$(head -n 1 "$WORK/display")"
      unset SDL_VIDEODRIVER
      wait_until 60 xdotool getdisplaygeometry >/dev/null 2>&1 ||
        fail "Xvfb announced $DISPLAY but does not answer there: $(cat "$WORK/xvfb.log")"
      return 0
    fi
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  fail "could not start Xvfb: $(cat "$WORK/xvfb.log")"
}

# Process $1 has ended (one not yet waited for still answers kill -0).
gone() { ! kill -0 "$1" 2>/dev/null || [[ "$(ps -o stat= -p "$1" 2>/dev/null)" == Z* ]]; }

# Waits until a window titled $1 is mapped (a slow machine under the sanitizers
# can take many seconds to start); prints its id. With $2, the program's
# process, the wait ends as soon as that program has ended without one.
window_id() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
wait_for_window() {
  local id="" end=$((SECONDS + 120))
  while [ "$SECONDS" -lt "$end" ]; do
    id=$(window_id "$1" || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    [ -n "${2:-}" ] && gone "$2" && return 1
    sleep 0.05
  done
  return 1
}

# Waits until process $1 has ended (limit $2 seconds, default 120).
wait_for_exit() { wait_until "${2:-120}" gone "$1"; }
