#!/usr/bin/env bash
# Windows x64 programs from this machine: cross-compiles the framework, Pilefall,
# the tour, the sound example and ompack with Debian's mingw-w64 into
# build-windows/ (static runtime and libraries), and packs a portable zip per
# program into build-windows/dist/ that runs on Windows 10/11 with nothing
# installed: the .exe, its data, the fonts it needs and the licences.
#   scripts/windows.sh            build and pack
#   OM_JOBS=N                     parallel jobs (default 4)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs="${OM_JOBS:-4}"
build=build-windows
start=$(date +%s)

prefix=$(OM_JOBS=$jobs scripts/deps/windows.sh)
mkdir -p "$build"
# The compiler cache, where there is one, serves rebuilds in fresh folders.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/windows-x64.cmake" \
  -DOM_WINDOWS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >"$build/configure.log" 2>&1 ||
  { tail -30 "$build/configure.log"; exit 1; }
cmake --build "$build" -j "$jobs"

dist="$build/dist"
rm -rf "$dist"
mkdir -p "$dist"
licences="$dist/licences"
mkdir -p "$licences"
sdl=$(. scripts/deps/common.sh && om_debian_source libsdl2)
freetype=$(. scripts/deps/common.sh && om_debian_source freetype)
cp "$sdl/LICENSE.txt" "$licences/SDL2.txt"
cp "$freetype/docs/FTL.TXT" "$licences/FreeType.txt"
cp /usr/share/doc/fonts-ipafont-gothic/copyright "$licences/IPA-fonts.txt"
# The C and C++ runtimes and winpthreads linked into every program.
cp /usr/share/doc/mingw-w64-common/copyright "$licences/mingw-w64-runtime.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$licences/gcc-runtime.txt" 2>/dev/null ||
  cp /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright "$licences/gcc-runtime.txt"

# pack NAME EXE FONTS [DATA-FOLDER]: NAME-windows-x64.zip holding NAME/ with the
# program, the shipped faces it draws with (FONTS: file names in fonts\, "-" for
# none; a tool that draws no text needs none) and what it loads.
pack() {
  local name=$1 exe=$2 fonts=$3 data=${4:-} folder="$dist/$1" font
  mkdir -p "$folder"
  cp "$exe" "$folder/$name.exe"
  x86_64-w64-mingw32-strip "$folder/$name.exe"
  if [ "$fonts" != - ]; then
    mkdir -p "$folder/fonts"
    for font in $fonts; do cp "$(dirname "$exe")/fonts/$font" "$folder/fonts/"; done
  fi
  [ -z "$data" ] || cp -r "$data" "$folder/"
  cp -r "$licences" "$folder/licences"
  [ "$fonts" != - ] || rm "$folder/licences/IPA-fonts.txt"
  (cd "$dist" && rm -f "$name-windows-x64.zip" && zip -qr "$name-windows-x64.zip" "$name")
  echo "$dist/$name-windows-x64.zip: $(du -k "$dist/$name-windows-x64.zip" | cut -f1) KiB"
}
# Pilefall's debug lines and soundtoy's panel are in the Gothic face; the tour shows both.
pack Pilefall "$build/src/game/pilefall.exe" ipag.ttf assets/bmp
pack tour "$build/examples/tour/tour.exe" "ipag.ttf ipam.ttf" examples/tour/bmp
pack soundtoy "$build/examples/soundtoy/soundtoy.exe" ipag.ttf
pack ompack "$build/tools/ompack/ompack.exe" -
echo "windows: built and packed in $(($(date +%s) - start)) s"
