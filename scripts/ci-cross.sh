#!/usr/bin/env bash
# The platform's drawing kernels on another architecture: every ddraw source
# is compiled for aarch64 with Debian's cross compiler (no x86-only code may
# slip in), and the kernel test is built and run there under qemu-user.
set -euo pipefail
cd "$(dirname "$0")/.."
cxx=aarch64-linux-gnu-g++
command -v "$cxx" >/dev/null || { echo "ci-cross: $cxx is missing (scripts/install-deps.sh installs it)"; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
flags=(-std=c++20 -O2 -O3 -Wall -Wextra -Werror -Isrc/platform -Isrc/platform/include)
for source in src/platform/ddraw/*.cpp; do
  "$cxx" "${flags[@]}" -c "$source" -o "$out/$(basename "$source" .cpp).o"
done
"$cxx" "${flags[@]}" -static tests/cross/kernels_main.cpp "$out/blit.o" "$out/convert.o" -o "$out/kernels"
# The long-row loops are vector code there too (NEON registers in the loop).
for kernel in blit convert; do
  vector=$(aarch64-linux-gnu-objdump -d "$out/$kernel.o" | grep -cE '\bv[0-9]+\.(8h|4s|16b)' || true)
  [ "$vector" -gt 0 ] || { echo "ci-cross: $kernel has no vector code on aarch64"; exit 1; }
done
if command -v qemu-aarch64 >/dev/null; then
  qemu-aarch64 "$out/kernels"
else
  echo "ci-cross: built for aarch64; qemu-aarch64 is missing, so the kernel test did not run"
  exit 1
fi
