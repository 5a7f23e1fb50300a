#!/usr/bin/env bash
# Cross-builds the Windows programs' libraries from Debian's own source
# packages with mingw-w64 (static, POSIX threads) into one prefix, kept between
# builds: SDL2 and FreeType. Prints the prefix. A library is rebuilt only when
# its source version, the compiler or the flags below change.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
# shellcheck source=common.sh
. "$here/common.sh"

jobs="${OM_JOBS:-4}"
cache=$(om_deps_cache)
prefix="${OM_WINDOWS_PREFIX:-$cache/windows/prefix}"
work="$cache/windows/build"
toolchain="$root/cmake/toolchains/windows-x64.cmake"
mkdir -p "$prefix" "$work"
command -v x86_64-w64-mingw32-g++-posix >/dev/null ||
  { echo "deps/windows: x86_64-w64-mingw32-g++-posix is missing (apt-get install mingw-w64)" >&2; exit 1; }
compiler=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)
cflags="-O2"
# The static runtime, as the programs that link these libraries use it.
cmake_common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DOM_WINDOWS_PREFIX="$prefix"
              -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="$cflags -DNDEBUG"
              -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF)

# build_cmake NAME SOURCE ARGS...: configure, build and install one library.
build_cmake() {
  local name="$1" source="$2"; shift 2
  local stamp="$prefix/.$name.stamp"
  local key="$(basename "$source") gcc-$compiler $cflags $*"
  if om_stamp_fresh "$stamp" "$key"; then return 0; fi
  echo "deps/windows: building $name ($(basename "$source"))" >&2
  rm -rf "$work/$name"
  cmake -S "$source" -B "$work/$name" "${cmake_common[@]}" "$@" >"$work/$name.log" 2>&1 ||
    { tail -30 "$work/$name.log" >&2; exit 1; }
  { cmake --build "$work/$name" -j "$jobs" && cmake --install "$work/$name"; } >>"$work/$name.log" 2>&1 ||
    { tail -30 "$work/$name.log" >&2; exit 1; }
  om_stamp_write "$stamp" "$key"
}

sdl=$(om_debian_source libsdl2)
build_cmake sdl2 "$sdl" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_STATIC_PIC=OFF

freetype=$(om_debian_source freetype)
build_cmake freetype "$freetype" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

echo "$prefix"
