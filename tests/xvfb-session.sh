#!/usr/bin/env bash
# Runs a command on a virtual X display of its own. Xvfb chooses a free display
# number itself and writes it to a descriptor (-displayfd) once it accepts
# clients, so several end-to-end tests can start side by side without racing
# for the same display, as picking a number before starting the server would.
# The desktop is mid-grey, so what a window leaves uncovered is told apart from black
# and white; --root names another colour. The server keeps it (-noreset): it would
# otherwise start afresh whenever its last client leaves. --compositor runs a compositing manager
# (xcompmgr), under which translucent windows show as they do on a composited desktop.
# Usage: xvfb-session.sh [--screen WxHxD] [--root COLOUR] [--compositor] command [arguments...]
set -euo pipefail
screen=2560x1600x24
root="#808080"
compositor=0
while [[ "${1:-}" == --* ]]; do
  case "$1" in
    --screen) screen=$2; shift 2 ;;
    --root) root=$2; shift 2 ;;
    --compositor) compositor=1; shift ;;
    *) echo "xvfb-session.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
state=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$state/display" 2>"$state/xvfb.log" &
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
xsetroot -solid "$root"
if ((compositor)); then
  xcompmgr >"$state/xcompmgr.log" 2>&1 &
  manager=$!
  # The application follows the manager's arrival, so nothing waits for it here.
  trap 'kill "$manager" 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -rf "$state"' EXIT
fi
"$@"
