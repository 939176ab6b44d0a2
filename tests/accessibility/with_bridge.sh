#!/usr/bin/env bash
# with_bridge.sh TEST: runs a test where Qt's accessibility bridge is live: on
# X, on a session bus of its own with the accessibility bus beside it.
# Offscreen, Qt sends no accessible event at all.
set -euo pipefail
exe=$1
launcher=/usr/libexec/at-spi-bus-launcher
for tool in xvfb-run dbus-run-session "$launcher"; do
  command -v "$tool" >/dev/null || { echo "SKIP: needs $tool"; exit 0; }
done
# KORVANE_BRIDGE: the test may not skip what needs the bridge.
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 KORVANE_BRIDGE=1
xvfb-run -a dbus-run-session -- bash -c '
  '"$launcher"' --launch-immediately &
  launcher=$!
  trap "kill $launcher" EXIT
  "$0"' "$exe"
