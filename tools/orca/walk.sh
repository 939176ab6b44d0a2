#!/usr/bin/env bash
# A walk through Korvane with Orca, by keyboard only, as a blind user would go:
# the connection bar, a reply, one GPIO row, one remote key, an unanswered
# "Тест", and the word-by-word reading of the reply box. Prints what Orca
# spoke at each step; the logs stay in the folder it names.
#
#   tools/orca/walk.sh [BUILD_DIR]      (default: build)
#
# Everything runs in a network namespace with loopback only, the simulated
# board on 127.0.0.1, the host box set to 127.0.0.1 before anything sends.
set -euo pipefail
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$HERE/../../scripts/common.sh"
source "$HERE/session.sh"

walk_begin walk "${BASH_SOURCE[0]}" "${1:-}"
PORT=8080

KORVANE_PID= BOARD_PID=
cleanup() {
  [ -n "$KORVANE_PID" ] && kill "$KORVANE_PID" 2>/dev/null || true
  [ -n "$BOARD_PID" ] && kill "$BOARD_PID" 2>/dev/null || true
  stop_session
}
trap cleanup EXIT

start_session "$OUT"
ip link show lo | grep -q UP || ip link set lo up
"$BOARD" --port=$PORT >"$OUT/board.log" 2>&1 &
BOARD_PID=$!

mark=$(log_mark)
"$KORVANE" >"$OUT/korvane.log" 2>&1 &
KORVANE_PID=$!
wait_for 20 sh -c "xdotool search --pid $KORVANE_PID | grep -q ." || { note "error: no window"; exit 1; }
WINDOW=$(xdotool search --pid "$KORVANE_PID" | tail -1)
xdotool windowfocus "$WINDOW"
settle 2 10
note "== the window appears"
spoken_since "$mark" | sed 's/^/   «/; s/$/»/' | tee -a "$TRANSCRIPT"

# The host box presets 192.168.4.1: it gets 127.0.0.1 before anything can
# send. Tab only moves the focus, so it may be used to reach the box.
focused | grep -q "Адрес платы" || tab_until "Адрес платы" || exit 1
step "the host box: select all" 0.5 5 ctrl+a
mark=$(log_mark)
xdotool type --delay 120 127.0.0.1
settle 0.5 8
note "== the host box: typing 127.0.0.1"
spoken_since "$mark" | tr '\n' ' ' | sed 's/^/   /; s/$/\n/' | tee -a "$TRANSCRIPT"
focused | grep -q "|127.0.0.1$" || { note "error: the host box holds $(focused), not 127.0.0.1"; exit 1; }

step "Tab to the port box" 1 6 Tab
step "Tab to Тест" 1 6 Tab
step "Тест pressed (the board answers)" 2 12 space
note "   board: $(tail -n 1 "$OUT/board.log")"

tab_until "Ответ платы"
step "the reply box, reached by Tab and read again by Shift+Tab, Tab" 1 6 shift+Tab Tab
step "the reply box: Home" 1 6 Home
step "the reply box: Ctrl+Right (the word at the caret)" 1 8 ctrl+Right
step "the reply box: Ctrl+Right again" 1 8 ctrl+Right
if [ -n "$(focused)" ]; then note "   the program still answers its screen reader"; else note "   THE PROGRAM NO LONGER ANSWERS"; exit 1; fi

# One GPIO row, control by control; its "write 1" pressed on the way.
tab_until "GPIO13"
step "the first control of the GPIO13 row" 0.5 6 shift+Tab Tab
for ((i = 0; i < 12; i++)); do
  now=$(focused)
  if echo "$now" | grep -q "записать 1"; then
    step "GPIO13 write 1 pressed" 2 12 space
    note "   board: $(tail -n 1 "$OUT/board.log")"
  fi
  step "Tab in the GPIO13 row" 1 6 Tab
  focused | grep -q "GPIO13" || break
done

# The remote: its page from the tab bar, its first key.
tab_until "page tab" shift+Tab
step "the tab bar: Right to the remote page" 1 6 Right
step "the tab bar: where am I (KP_Enter)" 1 6 KP_Enter
step "Tab to the first remote key" 1 6 Tab
step "the remote key pressed" 2 12 space
note "   board: $(tail -n 1 "$OUT/board.log")"

# Тест when the board's host does not answer the ping: the namespace's own
# loopback stops answering echo requests for this step.
if sysctl -qw net.ipv4.icmp_echo_ignore_all=1 2>/dev/null; then
  tab_until "Тест" shift+Tab
  step "Тест pressed (no answer to the ping)" 3 15 space
  sysctl -qw net.ipv4.icmp_echo_ignore_all=0
else
  note "== Тест with no answer to the ping: left out, the namespace's echo could not be switched off"
fi

# A request that gets no reply: the board has gone.
kill "$BOARD_PID" 2>/dev/null || true
wait "$BOARD_PID" 2>/dev/null || true
BOARD_PID=
tab_until "page tab" Tab
tab_until "^push button" Tab
step "a remote key pressed (the board has gone)" 3 15 space

note ""
note "Orca's log: $ORCA_LOG; this transcript: $TRANSCRIPT"
