#!/usr/bin/env bash
# The "Сеть" page with Orca, by keyboard only: «Найти платы» over three
# simulated boards (127.0.0.2-4:8080, each with its own name) while every
# address takes port 80 and never answers, so that the scan lasts a while;
# what Orca says of the progress, with the time of each, then the table's
# rows read with the arrows. Prints what Orca spoke; logs stay in the folder
# it names.
#
#   tools/orca/network.sh [BUILD_DIR]      (default: build)
#
# Only in a network namespace with loopback alone, the host box set to
# 127.0.0.1 before the scan.
set -euo pipefail
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$HERE/../../scripts/common.sh"
source "$HERE/session.sh"

walk_begin network "${BASH_SOURCE[0]}" "${1:-}"
# Loopback alone, or nothing is scanned.
if ip -o link show | grep -qv ': lo:'; then
  echo "error: this network has more than loopback" >&2
  exit 1
fi

PIDS=()
cleanup() {
  local pid
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  stop_session
}
trap cleanup EXIT

# spoken_timed MARK: what Orca spoke after MARK, each with the time it was logged.
spoken_timed() {
  tail -n +"$(($1 + 1))" "$ORCA_LOG" | tr -d '\r' | grep -a "SPEECH OUTPUT" \
    | sed -E "s/^([0-9:.]+) - SPEECH OUTPUT: '?(.*[^'])'?\$/\1  \2/; s/ \{'established': \w+\}//" || true
}

start_session "$OUT"
ip link show lo | grep -q UP || ip link set lo up
n=2
for name in Кухня Теплица Гараж; do
  "$BOARD" --address 127.0.0.$n --port 8080 --id "$n" --name "$name" >"$OUT/board$n.log" 2>&1 &
  PIDS+=($!)
  n=$((n + 1))
done
# Port 80 of every address takes the connection and never answers: each costs the scan 2 s.
python3 -c '
import socket, time
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("0.0.0.0", 80)); s.listen(1024)
held = []
while True:
    held.append(s.accept()[0])
' &
PIDS+=($!)

"$KORVANE" >"$OUT/korvane.log" 2>&1 &
PIDS+=($!)
KORVANE_PID=$!
wait_for 20 sh -c "xdotool search --pid $KORVANE_PID | grep -q ." || { note "error: no window"; exit 1; }
xdotool windowfocus "$(xdotool search --pid "$KORVANE_PID" | tail -1)"
sleep 2

focused | grep -q "Адрес платы" || tab_until "Адрес платы" || exit 1
xdotool key ctrl+a
xdotool type --delay 80 127.0.0.1
focused | grep -q "|127.0.0.1$" || { note "error: the host box holds $(focused), not 127.0.0.1"; exit 1; }

# The tab strip, then right to the last tab, "Сеть".
tab_until "page tab"
for _ in 1 2 3 4 5 6; do xdotool key Right; sleep 0.3; done
tab_until "Найти платы"
sleep 1
mark=$(log_mark)
note "== «Найти платы» pressed at $(date +%H:%M:%S.%N | cut -c1-12)"
xdotool key space
sleep 12
spoken_timed "$mark" | sed 's/^/   /' | tee -a "$TRANSCRIPT"

tab_until "^table cell\|" shift+Tab
mark=$(log_mark)
for _ in 1 2 3; do xdotool key Down; sleep 1.5; done
xdotool key Home
sleep 1.5
note "== the table «Платы»: Down, Down, Down, Home"
spoken_timed "$mark" | sed 's/^/   /' | tee -a "$TRANSCRIPT"
note ""
note "Orca's log: $ORCA_LOG; this transcript: $TRANSCRIPT"
