#!/usr/bin/env bash
# ./scripts/web.sh [--no-serve] [--port N] [GAME]
# Builds GAME (default pilefall; also tour, soundtoy) for the browser into
# build-web/GAME/ (index.html, GAME.js, GAME.wasm, GAME.data) and serves that
# folder on 127.0.0.1; --no-serve only builds. The first run builds SDL2 and
# FreeType for the browser from Debian's source packages (cached, scripts/deps/web.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
game=pilefall serve=1 port=${OM_WEB_PORT:-8000}
while [ $# -gt 0 ]; do
  case "$1" in
    --no-serve) serve=0 ;;
    --port) port=$2; shift ;;
    -h|--help) sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "web.sh: unknown option $1" >&2; exit 2 ;;
    *) game=$1 ;;
  esac
  shift
done
export NODE_PATH=/usr/share/nodejs  # Debian's emcc finds its JavaScript modules there
if ! command -v emcc >/dev/null || ! command -v dpkg-source >/dev/null; then
  sudo_cmd=(); [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get install -y emscripten dpkg-dev cmake ninja-build python3
fi
prefix=$(scripts/deps/web.sh)
out=$PWD/build-web
emcmake cmake -S . -B "$out/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DOM_DEPS_PREFIX="$prefix" -DOM_WEB_PAGES_DIR="$out" >/dev/null
cmake --build "$out/cmake" --target "$game" -j "${OM_JOBS:-4}"
[ -f "$out/$game/index.html" ] || { echo "web.sh: no page was made for $game" >&2; exit 1; }
echo "web.sh: $game's page is in build-web/$game/ ($(du -ch "$out/$game/$game".{wasm,data} 2>/dev/null | tail -n1 | cut -f1) wasm + data)"
if [ "$serve" = 1 ]; then
  echo "Serving $game at http://127.0.0.1:$port/ (Ctrl-C stops)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$out/$game"
fi
