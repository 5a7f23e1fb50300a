#!/usr/bin/env bash
# The end-to-end tests must not depend on the machine's speed: runs the whole
# e2e set (ctest -R 'e2e\.') several times in a row with every core kept busy
# by a spinning process of its own, then several times confined to two cores,
# and prints each run's pass count and time. Exit status 1 if any run failed.
#   scripts/e2e-load.sh [BUILD_DIR (default build-ci)]
#   OM_LOAD_RUNS=5 OM_TWO_CORE_RUNS=3 (the defaults)
# The build must be there (scripts/test.sh makes build-ci).
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-ci}
[ -f "$build/CTestTestfile.cmake" ] || { echo "e2e-load: no build in $build (run scripts/test.sh or OM_STEPS=build scripts/test.sh)" >&2; exit 2; }
loaded_runs=${OM_LOAD_RUNS:-5}
two_core_runs=${OM_TWO_CORE_RUNS:-3}
cores=$(env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_AUDIODRIVER=dummy OMP_NUM_THREADS=1
logs=$(mktemp -d)

spinners=()
stop_load() {
  local p
  for p in "${spinners[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${spinners[@]}"; do wait "$p" 2>/dev/null || true; done
  spinners=()
}
trap stop_load EXIT
start_load() {  # one spinning process per core
  local i
  for ((i = 0; i < cores; i++)); do
    bash -c 'while :; do :; done' &
    spinners+=($!)
  done
}

results=()
failed_runs=0
run() {  # label, command prefix...
  local label=$1 log start seconds passed total
  shift
  log="$logs/$(echo "$label" | tr ' /' '__').log"
  start=$SECONDS
  "$@" ctest --test-dir "$build" -R 'e2e\.' --output-on-failure --timeout 1200 >"$log" 2>&1
  local status=$?
  seconds=$((SECONDS - start))
  total=$(grep -oE 'tests failed out of [0-9]+' "$log" | grep -oE '[0-9]+$' || echo "?")
  local failures
  failures=$(grep -oE '[0-9]+ tests failed out of' "$log" | grep -oE '^[0-9]+' || echo "?")
  passed=$([ "$total" != "?" ] && [ "$failures" != "?" ] && echo $((total - failures)) || echo "?")
  results+=("$(printf '%-22s %3s/%-3s passed  %4ds' "$label" "$passed" "$total" "$seconds")")
  echo "${results[-1]}"
  if [ "$status" -ne 0 ]; then
    failed_runs=$((failed_runs + 1))
    grep -E '^\s+[0-9]+ - e2e\.' "$log" | sed 's/^/    failed: /'
    cp "$log" "$build/e2e-load-$(basename "$log")"
  fi
}

echo "e2e under load: $cores cores, load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
start_load
for ((r = 1; r <= loaded_runs; r++)); do run "loaded $r/$loaded_runs" env CTEST_PARALLEL_LEVEL="$cores"; done
stop_load
for ((r = 1; r <= two_core_runs; r++)); do run "two cores $r/$two_core_runs" taskset -c 0,1 env CTEST_PARALLEL_LEVEL=2; done
echo
echo "summary ($cores cores; load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)):"
printf '%s\n' "${results[@]}"
rm -rf "$logs"
[ "$failed_runs" -eq 0 ] || { echo "$failed_runs run(s) failed (logs kept in $build/e2e-load-*.log)" >&2; exit 1; }
echo "every run passed"
