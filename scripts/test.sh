#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UBSan and runs every test:
# unit tests (headless), end-to-end runs of the programs, and a real window under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=build-ci
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Sanitize
cmake --build "$build"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_AUDIODRIVER=dummy OMP_NUM_THREADS=1
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600
