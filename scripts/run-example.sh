#!/usr/bin/env bash
# Builds one example of examples/ and starts it: scripts/run-example.sh NAME [ARGUMENTS]
# (arguments go to the example; try --help). Without NAME, lists the examples.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ] || [ ! -f "examples/$1/CMakeLists.txt" ]; then
  [ $# -ge 1 ] && echo "no example named \"$1\"" >&2
  echo "usage: scripts/run-example.sh NAME [ARGUMENTS]; the examples:" >&2
  for d in examples/*/CMakeLists.txt; do echo "  $(basename "$(dirname "$d")")" >&2; done
  exit 2
fi
name=$1
shift
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target "$name"
exec "build/examples/$name/$name" "$@"
