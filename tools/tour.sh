#!/usr/bin/env bash
# Builds the framework tour and starts it (arguments go to the tour; try --help,
# or "-- scene=tunnel" to start at a scene).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target tour
exec build/examples/tour/tour "$@"
