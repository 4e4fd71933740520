#!/usr/bin/env bash
# Builds the optimised configuration into build-release/ and runs the benchmarks
# (CTest label `benchmark`), printing their figures, then a summary of every target
# beside its goal. Only the programs of the benchmarks selected run are built, with
# the programs they start. Timings depend on the machine and on what else runs on it:
# each benchmark sets its figures beside a bare Qt Quick window measured in turn with
# it in the same run, retries (and counts) a trigger whose frame never came, and exits
# non-zero only when a figure misses the target it prints. The script's exit status is
# ctest's.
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

# The benchmarks append their targets to the summary; ctest's own record gives each one's end.
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
export ORVANE_BENCH_SUMMARY="$results/targets.tsv"
: >"$ORVANE_BENCH_SUMMARY"
status=0
ctest -L benchmark --output-on-failure --verbose --output-junit "$results/ctest.xml" "$@" || status=$?

python3 - "$ORVANE_BENCH_SUMMARY" "$results/ctest.xml" <<'PY'
import sys
import xml.etree.ElementTree as ET

targets, junit = sys.argv[1], sys.argv[2]
rows = [line.rstrip("\n").split("\t") for line in open(targets, encoding="utf-8") if line.strip()]
ended = {}
try:
    for case in ET.parse(junit).getroot().iter("testcase"):
        name = case.get("name", "")
        # The fixtures ctest runs with them are no benchmarks.
        if not name.startswith(("bench/", "benchmark/")):
            continue
        failed = case.find("failure") is not None or case.get("status") == "fail"
        ended[name] = "failed" if failed else ("passed" if case.get("status") != "notrun" else "not run")
except (ET.ParseError, FileNotFoundError):
    pass

def short(test):
    return test.split("/")[-1]

# benchmark, met / MISSED / note, figure, Orvane, bare window, ratio, goal
rows = [(r + [""] * 7)[:7] for r in rows]
header = ("benchmark", "figure", "Orvane", "bare window", "ratio", "goal", "result")
table = [header] + [(b, figure, orvane, bare, ratio, goal, "" if state == "note" else ("pass" if state == "met" else "FAIL"))
                    for b, state, figure, orvane, bare, ratio, goal in rows]
# A benchmark that ended without its figures (or never wrote any) still has its line.
reported = {r[0] for r in rows}
for test, result in ended.items():
    if short(test) not in reported:
        table.append((short(test), "(no figures reported)", "", "", "", "", "pass" if result == "passed" else "FAIL"))
widths = [max(len(row[i]) for row in table) for i in range(len(header))]
print("\nsummary: every figure beside the bare window's and its goal")
for n, row in enumerate(table):
    cells = [row[0].ljust(widths[0]), row[1].ljust(widths[1])]
    cells += [row[i].rjust(widths[i]) for i in (2, 3, 4)]
    cells += [row[5].ljust(widths[5]), row[6]]
    print("  ".join(cells).rstrip())
    if n == 0:
        print("  ".join("-" * w for w in widths))
print("\nbenchmarks")
for test, result in ended.items():
    print(f"  {short(test):<15} {result}")
missed = sum(1 for r in rows if r[1] == "MISSED")
retried = [(r[0], r[2][len("retried: "):], r[3]) for r in rows if r[1] == "note" and r[2].startswith("retried: ")]
for bench, what, count in retried:
    print(f"  retried in {bench}: {what}, {count} time(s)")
failed = sum(1 for r in ended.values() if r != "passed")
print(f"{missed} target(s) missed; {failed} of {len(ended)} benchmark(s) did not pass")
PY
exit "$status"
