#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the game and the tests need
# (only the missing ones; nothing is done when all are there).
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libfreetype-dev libfontconfig-dev libfluidsynth-dev
  fonts-ipafont-gothic fonts-ipafont-mincho timgm6mb-soundfont
  libgtest-dev libbenchmark-dev
  xvfb xdotool x11-apps imagemagick xfonts-base
  clang libclang-rt-14-dev
  g++-aarch64-linux-gnu qemu-user
  mingw-w64 wine64 dpkg-dev zip
  python3 util-linux
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! $sudo apt-get install -y --no-install-recommends "${missing[@]}"; then
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
