#!/usr/bin/env bash
# Runs a command on a virtual X display of its own. Xvfb chooses a free display
# number itself and writes it to a descriptor (-displayfd) once it accepts
# clients, so several end-to-end tests can start side by side without racing
# for the same display, as picking a number before starting the server would.
# Usage: xvfb-session.sh [--screen WxHxD] command [arguments...]
set -euo pipefail
screen=2560x1600x24
if [[ "${1:-}" == --screen ]]; then
  screen=$2
  shift 2
fi
state=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$state/display" 2>"$state/xvfb.log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -rf "$state"' EXIT
display=""
for _ in $(seq 1 200); do
  read -r display <"$state/display" || true
  [[ "$display" =~ ^[0-9]+$ ]] && break
  if ! kill -0 "$xvfb" 2>/dev/null; then
    echo "Xvfb did not start:" >&2
    cat "$state/xvfb.log" >&2
    exit 1
  fi
  sleep 0.05
done
if ! [[ "$display" =~ ^[0-9]+$ ]]; then
  echo "Xvfb named no display within 10 s" >&2
  exit 1
fi
export DISPLAY=":$display"
"$@"
