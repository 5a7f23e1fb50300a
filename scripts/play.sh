#!/usr/bin/env bash
# Builds Pilefall and starts it (arguments go to the game; try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target pilefall
exec build/src/game/pilefall "$@"
