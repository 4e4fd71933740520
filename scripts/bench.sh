#!/usr/bin/env bash
# Builds the optimised configuration into build-release/ and runs the benchmarks
# (CTest label `benchmark`), printing their figures. Only the programs of the
# benchmarks selected run are built, with the programs they start. Timings depend
# on the machine and on what else runs on it: each benchmark sets its figures beside
# a bare Qt Quick window measured in the same run, and exits non-zero when one
# misses the target it prints.
#   Extra arguments go to ctest (e.g. -R bench/Memory).
#   ORVANE_BENCH_BUILD     the build folder (default build-release/)
#   ORVANE_BENCH_JOBS      the build's parallel jobs (default: every processor)
#   ORVANE_BENCH_SECONDS   the length of each frame-cost scene (default 30)
#   ORVANE_BENCH_PRESSES, ORVANE_BENCH_CYCLES, ORVANE_BENCH_RUNS  see each benchmark's opening comment
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${ORVANE_BENCH_BUILD:-$root/build-release}"
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cd "$build"
# Each benchmark's command names its program last, and a program is named as its target.
mapfile -t programs < <(ctest -L benchmark "$@" --show-only=json-v1 | python3 -c '
import json, os, sys
for test in json.load(sys.stdin)["tests"]:
    labels = next((p["value"] for p in test.get("properties", []) if p["name"] == "LABELS"), [])
    if "benchmark" in labels and test.get("command"):
        print(os.path.basename(test["command"][-1]))
')
if ((${#programs[@]} == 0)); then
  echo "bench.sh: no benchmark selected" >&2
  exit 1
fi
cmake --build "$build" --parallel "${ORVANE_BENCH_JOBS:-$(nproc)}" --target "${programs[@]}"
ctest -L benchmark --output-on-failure --verbose "$@"
