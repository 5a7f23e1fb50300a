#!/usr/bin/env bash
# Installs the Debian 12 packages a command needs, only the missing ones; an
# installed package is upgraded only when a new one needs its newer version.
#   scripts/install-deps.sh [run]      building and playing (scripts/play.sh)
#   scripts/install-deps.sh test       that, and what the tests need (scripts/test.sh)
#   scripts/install-deps.sh --list run|test   prints the packages, one a line
set -euo pipefail

run_packages=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libfreetype-dev libfontconfig-dev libfluidsynth-dev
  fonts-ipafont-gothic fonts-ipafont-mincho timgm6mb-soundfont
)
test_packages=(
  libgtest-dev libbenchmark-dev
  xvfb xdotool x11-apps imagemagick xfonts-base
  clang libclang-rt-14-dev
  g++-aarch64-linux-gnu qemu-user
  mingw-w64 wine64 dpkg-dev zip
  python3 util-linux ccache
)

usage() { echo "usage: scripts/install-deps.sh [run|test] | --list run|test" >&2; exit 2; }
list=""
if [ "${1:-}" = "--list" ]; then list=yes; shift; fi
case ${1:-run} in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) usage ;;
esac
[ $# -le 1 ] || usage
if [ -n "$list" ]; then printf '%s\n' "${packages[@]}"; exit 0; fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
apt_install=(apt-get install -y --no-install-recommends --no-upgrade)

# What apt would do, as "Inst NAME [INSTALLED] (NEW ...)" lines; a line with an
# installed version in brackets is an upgrade.
plan() { apt-get -s "${apt_install[@]:1}" "$@" 2>&1; }
upgrades_in() { sed -n 's/^Inst \([^ ]*\) \[\([^]]*\)\].*/\1=\2/p'; }

wanted=("${missing[@]}")
if ! out=$(plan "${wanted[@]}"); then
  $sudo apt-get update
  out=$(plan "${wanted[@]}") || { echo "$out" >&2; echo "install-deps: apt cannot install: ${missing[*]}" >&2; exit 1; }
fi
# A new package may ask for a newer version of an installed library: keep the
# installed one where apt can (it then picks a version of the new package that
# fits); where it cannot (the archive holds only the newer one), apt upgrades
# just what the new packages need, and says which.
held=($(upgrades_in <<<"$out"))
if [ ${#held[@]} -ne 0 ]; then
  if out=$(plan "${missing[@]}" "${held[@]}") && [ -z "$(upgrades_in <<<"$out")" ]; then
    wanted=("${missing[@]}" "${held[@]}")
  else
    echo "install-deps: note: ${missing[*]} need newer versions of installed packages: ${held[*]%%=*}" >&2
  fi
fi
echo "Installing: ${missing[*]}"
$sudo "${apt_install[@]}" "${wanted[@]}"
