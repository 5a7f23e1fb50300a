#!/usr/bin/env bash
# Regenerates the measured part of bench/README.md and the plots in
# bench/plots/: builds om_bench in the default build (RelWithDebInfo, what a
# user gets, in build/) and in Release (build-rel/), runs every benchmark in each (repetitions
# interleaved at random, so a workload and its memcpy baseline meet the same
# machine), and writes the tables and PNG plots (gnuplot, Debian's gnuplot-nox).
#   bench/report.sh [repetitions]   (default 9; OM_BENCH_FILTER narrows the run,
#   OM_BENCH_MIN_TIME sets the seconds per repetition, default 0.1)
set -euo pipefail
cd "$(dirname "$0")/.."
repetitions=${1:-9}
command -v gnuplot >/dev/null || { echo "report.sh: gnuplot is needed for the plots (apt-get install gnuplot-nox)" >&2; exit 1; }
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
for build in default Release; do
  dir=$([ "$build" = default ] && echo build || echo build-rel)
  if [ "$build" = default ]; then options=(); else options=(-DCMAKE_BUILD_TYPE=Release); fi
  configure=$(cmake -S . -B "$dir" -G Ninja "${options[@]}")
  # Which peer libraries CMake found: the missing ones show as – in the tables.
  grep -o 'om_bench peers:.*' <<<"$configure" | sed "s/^/report.sh: $build: /" >&2 || true
  cmake --build "$dir" --target help | grep -q 'om_bench' ||
    { echo "report.sh: no om_bench target: Google Benchmark is needed (apt-get install libbenchmark-dev)" >&2; exit 1; }
  cmake --build "$dir" --target om_bench -j "$jobs" >/dev/null
done
# One build after the other; within each run a workload and its baseline are interleaved.
for build in default Release; do
  dir=$([ "$build" = default ] && echo build || echo build-rel)/bench
  echo "report.sh: running $dir/om_bench ($repetitions repetitions)" >&2
  (cd "$dir" && ./om_bench --benchmark_repetitions="$repetitions" --benchmark_filter="${OM_BENCH_FILTER:-.}" \
     --benchmark_min_time="${OM_BENCH_MIN_TIME:-0.1}" \
     --benchmark_out=results.json --benchmark_out_format=json --ratios_out=ratios.tsv >run.txt)
  # The load when the run ended (the run's own start is in results.json): a shared machine shows here.
  cut -d' ' -f1-3 /proc/loadavg >"$dir/load_end.txt"
done
python3 bench/report.py build/bench build-rel/bench
