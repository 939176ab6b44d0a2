#!/usr/bin/env bash
# The "График" page with Orca, by keyboard only: the tab reached from the tab
# strip, two values ticked, watching started and stopped, the table read
# cell by cell and the plot's description. Prints what Orca spoke at each
# step; the logs stay in the folder it names.
#
#   tools/orca/graph.sh [BUILD_DIR]      (default: build)
#
# Runs in a network namespace with loopback only, the simulated board on
# 127.0.0.1, the host box set to 127.0.0.1 before anything sends.
set -euo pipefail
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$HERE/../../scripts/common.sh"
source "$HERE/session.sh"

walk_begin graph "${BASH_SOURCE[0]}" "${1:-}"
KORVANE_PID= BOARD_PID=
cleanup() {
  [ -n "$KORVANE_PID" ] && kill "$KORVANE_PID" 2>/dev/null || true
  [ -n "$BOARD_PID" ] && kill "$BOARD_PID" 2>/dev/null || true
  stop_session
}
trap cleanup EXIT

start_session "$OUT"
ip link show lo | grep -q UP || ip link set lo up
"$BOARD" --port=8080 >"$OUT/board.log" 2>&1 &
BOARD_PID=$!
"$KORVANE" >"$OUT/korvane.log" 2>&1 &
KORVANE_PID=$!
wait_for 20 sh -c "xdotool search --pid $KORVANE_PID | grep -q ." || { note "error: no window"; exit 1; }
WINDOW=$(xdotool search --pid "$KORVANE_PID" | tail -1)
xdotool windowfocus "$WINDOW"
settle 2 10

# The host preset is 192.168.4.1: 127.0.0.1 goes in before anything can send.
focused | grep -q "Адрес платы" || tab_until "Адрес платы" || exit 1
xdotool key ctrl+a
xdotool type --delay 120 127.0.0.1
settle 0.5 8
focused | grep -q "|127.0.0.1$" || { note "error: the host box holds $(focused), not 127.0.0.1"; exit 1; }

tab_until "page tab list" || exit 1
step "the tab strip: Right to График" 2 12 Right Right Right Right
step "Tab: the list" 1 6 Tab
step "Down to GPIO5, Space" 1 6 Down Down Down space
step "End to A0, Space" 1 6 End space
step "Tab: the interval" 1 6 Tab
step "Tab: Начать" 1 6 Tab
step "Space: watching; the focus goes to Остановить" 5 9 space
step "Space: stopped" 1 6 space
step "Tab Tab: the table" 1 6 Tab Tab
step "Down" 1 6 Down
step "Right" 1 6 Right
step "Right" 1 6 Right
step "Right" 1 6 Right
step "Tab: the plot" 1 6 Tab
note "   board: $(grep -c 'GET /digital/5' "$OUT/board.log") reads of /digital/5, $(grep -c 'GET /analog/0' "$OUT/board.log") of /analog/0"
note "transcript: $TRANSCRIPT"
