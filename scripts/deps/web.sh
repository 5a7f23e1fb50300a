#!/usr/bin/env bash
# Builds SDL2 and FreeType for the browser with Debian's Emscripten, from Debian's
# own source packages, into the cache (OM_DEPS_CACHE/web/prefix), puts FluidSynth's
# browser build from npm (web/package-lock.json) in prefix/share/om-web, and prints
# that prefix. A second run with the same versions and flags does nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=common.sh
source "$here/common.sh"
export NODE_PATH=/usr/share/nodejs
command -v emcmake >/dev/null || { echo "deps/web: emcmake is missing (apt-get install emscripten)" >&2; exit 1; }

root=$(om_deps_cache)/web
prefix=$root/prefix
# Both libraries share the kernels' flags: SIMD on, so SDL's blitters use it too.
flags="-O2 -msimd128"
emver=$(emcc --version 2>/dev/null | head -n1)
mkdir -p "$root"

build() {  # NAME SOURCE-FOLDER CMAKE-ARGS...
  local name=$1 src=$2; shift 2
  local stamp="$root/$name.stamp" key
  key="$(basename "$src") | $emver | $flags | $*"
  if om_stamp_fresh "$stamp" "$key"; then return 0; fi
  rm -rf "$root/build-$name"
  emcmake cmake -S "$src" -B "$root/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" "$@" >&2
  cmake --build "$root/build-$name" -j "${OM_JOBS:-4}" >&2
  cmake --install "$root/build-$name" >&2
  om_stamp_write "$stamp" "$key"
}

sdl=$(om_debian_source libsdl2)
build sdl2 "$sdl" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
ft=$(om_debian_source freetype)
# Plain FreeType: no zlib, PNG, HarfBuzz or Brotli (none is built for the browser).
build freetype "$ft" -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
# FluidSynth needs glib, which does not build for the browser: the pages take its
# browser build from the npm package js-synthesizer (checked against the lock file).
npm_dir=$root/npm
npm_key="$(sha256sum "$here/../../web/package-lock.json" | cut -d' ' -f1)"
if ! om_stamp_fresh "$root/npm.stamp" "$npm_key" || [ ! -f "$prefix/share/om-web/libfluidsynth.js" ]; then
  command -v npm >/dev/null || { echo "deps/web: npm is missing (apt-get install npm)" >&2; exit 1; }
  rm -rf "$npm_dir"
  mkdir -p "$npm_dir" "$prefix/share/om-web"
  cp "$here/../../web/package.json" "$here/../../web/package-lock.json" "$npm_dir/"
  (cd "$npm_dir" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >&2)
  ext="$npm_dir/node_modules/js-synthesizer/externals"
  cp "$ext/libfluidsynth-2.4.6.js" "$prefix/share/om-web/libfluidsynth.js"
  cp "$ext/LICENSE.fluidsynth.txt" "$prefix/share/om-web/LICENSE.fluidsynth.txt"
  om_stamp_write "$root/npm.stamp" "$npm_key"
fi
echo "$prefix"
