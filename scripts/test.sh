#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UBSan and runs every test:
# unit tests (headless), end-to-end runs of the programs, real windows under
# Xvfb, the drawing kernels on aarch64, bounded fuzzing, the browser build in
# headless Chromium and the Windows build under Wine. Every step runs even
# when one before it failed; the end shows each step's time, and the exit
# status is 1 when any step failed (the failed ones are named).
#   scripts/test.sh               everything
#   OM_STEPS="build ctest" scripts/test.sh   only the steps named
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/steps.sh
# All the cores this run may use (taskset counts). nproc answers
# OMP_NUM_THREADS, which the tests set to 1: ask before that.
jobs=$(env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc)
build=build-ci
# Paths inside the tree are hashed relative to it, so every clone shares the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}

configure_and_build() {
  # A compiler cache kept on the machine (~/.cache/ccache) makes a rebuild of
  # unchanged sources nearly free, in every clone.
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Sanitize -DOM_REQUIRE_TESTS=ON "${launcher[@]}" >/dev/null &&
    cmake --build "$build" -j "$jobs"
}

# Leaks count too, except the caches system libraries keep for the life of the
# process (tests/lsan.supp); the slow unwinder sees through libraries built
# without frame pointers, so their leaks are matched by those rules.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_AUDIODRIVER=dummy OMP_NUM_THREADS=1
export OM_JOBS=$jobs

step deps scripts/install-deps.sh test
step build configure_and_build
step cross scripts/ci-cross.sh  # the drawing kernels built and tested for aarch64
step ctest --needs build ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 1200
step fuzz scripts/ci-fuzz.sh 25
# The other homes: the pages in headless Chromium against this build's headless
# runs, and the Windows programs under Wine against the same.
step web --needs build env NATIVE_BUILD="$build" scripts/ci-web.sh
step windows --needs build scripts/ci-windows.sh "$build"
steps_end
