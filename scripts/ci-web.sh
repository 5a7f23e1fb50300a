#!/usr/bin/env bash
# The browser tests: builds the pages (scripts/web.sh --no-serve) and runs them in
# Debian's headless Chromium against the native build's headless runs
# (tests/web/run.js). NATIVE_BUILD (default build-ci) is the native build folder;
# it is built first when its programs are missing. Arguments name cases to run.
set -euo pipefail
cd "$(dirname "$0")/.."
native=${NATIVE_BUILD:-build-ci}
# The browser's own packages, only the missing ones (the native build's come from
# scripts/install-deps.sh when that build has to be made).
need=()
command -v chromium >/dev/null || need+=(chromium)
command -v emcc >/dev/null || need+=(emscripten)
command -v npm >/dev/null || need+=(npm)  # a machine may have its own Node and npm
for p in dpkg-dev python3 fonts-ipafont-gothic fonts-ipafont-mincho timgm6mb-soundfont; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=(); [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "ci-web: installing ${need[*]}" >&2
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${need[@]}" >&2
fi
total_start=$(date +%s)
# Quiet while it goes well; a failing build shows its output.
quiet() {
  local log rc=0
  log=$(mktemp)
  "$@" >"$log" 2>&1 || rc=$?
  [ "$rc" -eq 0 ] || { cat "$log" >&2; echo "ci-web: failed ($rc): $*" >&2; }
  rm -f "$log"
  return "$rc"
}
for game in pilefall tour soundtoy webprobe; do quiet scripts/web.sh --no-serve "$game"; done
# The installed package: a game maker's own game built for the browser with it.
export NODE_PATH=/usr/share/nodejs
rm -rf build-web/prefix build-web/tinygame-build
quiet cmake --build build-web/cmake -j "${OM_JOBS:-4}"
quiet cmake --install build-web/cmake --prefix "$PWD/build-web/prefix"
quiet emcmake cmake -S tests/web/tinygame -B build-web/tinygame-build -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -Dom_DIR="$PWD/build-web/prefix/lib/cmake/om" -DOM_WEB_PAGES_DIR="$PWD/build-web"
quiet cmake --build build-web/tinygame-build -j "${OM_JOBS:-4}"
if [ ! -x "$native/src/game/pilefall" ] || [ ! -x "$native/examples/tour/tour" ]; then
  scripts/install-deps.sh run
  [ -f "$native/build.ninja" ] || cmake -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Sanitize
  cmake --build "$native" --target pilefall tour soundtoy -j "${OM_JOBS:-4}"
fi
(cd tests/web && npm ci --no-audit --no-fund --silent)
# The native runs are sanitizer builds: the same settings as the unit tests.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export SDL_AUDIODRIVER=dummy
start=$(date +%s)
status=0
node tests/web/run.js --pages "$PWD/build-web" --native "$PWD/$native" "$@" || status=$?
echo "ci-web: the browser tests took $(( $(date +%s) - start )) s, the whole step $(( $(date +%s) - total_start )) s"
exit "$status"
