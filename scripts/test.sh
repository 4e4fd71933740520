#!/usr/bin/env bash
# Builds and runs every test (unit, view and end-to-end); the benchmarks run with scripts/bench.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh"
cd "$root/build"
ctest --output-on-failure --parallel "$(nproc)" -LE benchmark "$@"
