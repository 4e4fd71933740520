#!/usr/bin/env bash
# Builds the optimised configuration into build-release/ and runs the benchmarks
# (CTest label `benchmark`), printing their figures. Timings depend on the machine
# and on what else runs on it: compare against the bare-window baseline each
# benchmark prints beside its own figures.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${ORVANE_BENCH_BUILD:-$root/build-release}"
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel "$(nproc)"
cd "$build"
ctest -L benchmark --output-on-failure --verbose "$@"
