#!/usr/bin/env bash
# Builds the optimised configuration into build-release/ (only the programs the
# benchmarks run: the target `benchmarks`) and runs the benchmarks (CTest label
# `benchmark`), printing their figures. Timings depend on the machine and on what
# else runs on it: each benchmark sets its figures beside a bare Qt Quick window
# measured in the same run, and exits non-zero when one misses the target it prints.
# Extra arguments go to ctest (e.g. -R bench/Memory). ORVANE_BENCH_JOBS limits the
# build's parallel jobs (default: every processor).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${ORVANE_BENCH_BUILD:-$root/build-release}"
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel "${ORVANE_BENCH_JOBS:-$(nproc)}" --target benchmarks
cd "$build"
ctest -L benchmark --output-on-failure --verbose "$@"
