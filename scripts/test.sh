#!/usr/bin/env bash
# Builds and runs every test (unit, view and end-to-end).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh"
cd "$root/build"
ctest --output-on-failure --parallel "$(nproc)" -LE benchmark "$@"
