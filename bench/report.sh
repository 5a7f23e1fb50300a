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
for build in default Release; do
  dir=$([ "$build" = default ] && echo build || echo build-rel)
  if [ "$build" = default ]; then cmake -S . -B "$dir" -G Ninja >/dev/null
  else cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null; fi
  cmake --build "$dir" --target om_bench -j 4 >/dev/null
done
# One build after the other; within each run a workload and its baseline are interleaved.
for build in default Release; do
  dir=$([ "$build" = default ] && echo build || echo build-rel)/bench
  echo "report.sh: running $dir/om_bench ($repetitions repetitions)" >&2
  (cd "$dir" && ./om_bench --benchmark_repetitions="$repetitions" --benchmark_filter="${OM_BENCH_FILTER:-.}" \
     --benchmark_min_time="${OM_BENCH_MIN_TIME:-0.1}" \
     --benchmark_out=results.json --benchmark_out_format=json --ratios_out=ratios.tsv >run.txt)
done
python3 bench/report.py build/bench build-rel/bench
