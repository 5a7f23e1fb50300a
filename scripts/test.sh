#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UBSan and runs every test:
# unit tests (headless), end-to-end runs of the programs, and a real window under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=build-ci
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Sanitize
cmake --build "$build"
# Leaks count too, except the caches system libraries keep for the life of the
# process (tests/lsan.supp); the slow unwinder sees through libraries built
# without frame pointers, so their leaks are matched by those rules.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_AUDIODRIVER=dummy OMP_NUM_THREADS=1
scripts/ci-cross.sh  # the drawing kernels built and tested for aarch64
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600
scripts/ci-fuzz.sh 25
