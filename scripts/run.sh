#!/usr/bin/env bash
# Builds and starts Orvane. With no display, starts a virtual one with the
# simulated platform and the simulator control.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
# Only the programs the run starts, not the tests; the build shows its progress.
echo "Configuring the build in $root/build..."
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug
cmake --build "$root/build" --parallel "$(nproc)" --target Orvane OrvaneHelper OrvaneSpotifyBridge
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
# The application writes the helper's activation file under its home's data folder:
# the bus searches it (a session bus reads its services from $XDG_DATA_HOME), and the
# folder exists before the bus starts so that the bus watches it. The application
# itself keeps the caller's XDG_DATA_HOME.
mkdir -p "$ORVANE_HOME/.local/share/dbus-1/services"
export ORVANE_CALLER_XDG_DATA_HOME="${XDG_DATA_HOME-}" ORVANE_CALLER_XDG_DATA_HOME_SET="${XDG_DATA_HOME+1}"
exec env XDG_DATA_HOME="$ORVANE_HOME/.local/share" dbus-run-session -- bash -c '
  if [ -n "$ORVANE_CALLER_XDG_DATA_HOME_SET" ]; then export XDG_DATA_HOME="$ORVANE_CALLER_XDG_DATA_HOME"; else unset XDG_DATA_HOME; fi
  unset ORVANE_CALLER_XDG_DATA_HOME ORVANE_CALLER_XDG_DATA_HOME_SET
  echo "$DBUS_SESSION_BUS_ADDRESS" > "$ORVANE_HOME/bus-address"
  exec xvfb-run -a -s "-screen 0 2560x1600x24 -nolisten tcp" "$0" "$@"' "$app" "$@"
