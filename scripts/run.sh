#!/usr/bin/env bash
# Builds and starts Orvane. With no display, starts a virtual one with the
# simulated platform and the simulator control.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh"
app="$root/build/bin/Orvane"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$app" "$@"
fi

export ORVANE_PLATFORM=simulated ORVANE_SIMULATOR_CONTROL=1
export ORVANE_HOME="${ORVANE_HOME:-$root/build/demo-home}"
mkdir -p "$ORVANE_HOME"
cat <<MSG
No display: starting Orvane on a virtual display (Xvfb) with the simulated platform.
Drive it from another shell in the same session bus, for example:
  gdbus call --session --dest com.pruvelkaston.Orvane.Simulator --object-path /Simulator \\
    --method com.pruvelkaston.Orvane.Simulator.State
Take a screenshot:
  gdbus call --session --dest com.pruvelkaston.Orvane.Simulator --object-path /Simulator \\
    --method com.pruvelkaston.Orvane.Simulator.Screenshot /tmp/orvane.png
The session bus address is written to $ORVANE_HOME/bus-address; export it as
DBUS_SESSION_BUS_ADDRESS in the other shell.
MSG
exec dbus-run-session -- bash -c '
  echo "$DBUS_SESSION_BUS_ADDRESS" > "$ORVANE_HOME/bus-address"
  exec xvfb-run -a -s "-screen 0 2560x1600x24 -nolisten tcp" "$0" "$@"' "$app" "$@"
