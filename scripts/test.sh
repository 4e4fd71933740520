#!/usr/bin/env bash
# Builds and runs every test (unit, view and end-to-end).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh"
cd "$root/build"
# Most tests wait on the application, its helper, a bus or a virtual display more than
# they compute, and an end-to-end scene takes two of ctest's slots: with one slot per core
# a two-core machine ran the scenes one at a time. Four slots at least keep it busy (the
# whole run took under 11 minutes on two cores).
jobs=$(nproc)
if ((jobs < 4)); then jobs=4; fi
ctest --output-on-failure --parallel "$jobs" -LE benchmark "$@"
