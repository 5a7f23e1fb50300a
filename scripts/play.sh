#!/usr/bin/env bash
# Builds Pilefall and starts it (arguments go to the game; try --help).
# When nothing needs building it prints nothing of its own; a build says one
# line and shows the compiler's output only if it fails.
#   OM_PLAY_BUILD_DIR=DIR   the build folder (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run
build=${OM_PLAY_BUILD_DIR:-build}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# ninja itself runs cmake again when a CMakeLists.txt changed; the first configure is ours.
if [ ! -f "$build/build.ninja" ]; then
  echo "play: configuring the build in $build" >&2
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
fi
# Quiet unless there is work: then one line (and a counter on a terminal); the
# build's own output only if it fails.
show_progress() {
  local started="" line
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    case $line in
      "ninja: Entering directory"* | *"Re-checking globbed directories"* | "ninja: no work to do.") continue ;;
    esac
    if [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
      [ -n "$started" ] || { started=yes; echo "play: building pilefall in $build" >&2; }
      [ -t 2 ] && printf '\rplay: step %s of %s' "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" >&2
    fi
  done
  if [ -n "$started" ] && [ -t 2 ]; then echo >&2; fi
  return 0
}
if ! ninja -C "$build" pilefall 2>&1 | show_progress; then
  cat "$log" >&2
  echo "play: the build failed" >&2
  exit 1
fi
rm -f "$log"
exec "$build/src/game/pilefall" "$@"
