#!/usr/bin/env bash
# The pages "Плата" and "Журнал" with Orca, by keyboard only: read the
# board's record, read one variable, call a function with a parameter, then
# look at the last row of the log. Prints what Orca spoke at each step, and
# how long espeak-ng's Russian voice takes to say all of it.
#
#   tools/orca/walk-pages.sh [BUILD_DIR]      (default: build)
#
# In a network namespace with loopback only, the simulated board on
# 127.0.0.1 with the example sketch's variables and function.
set -euo pipefail
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$HERE/../../scripts/common.sh"
source "$HERE/session.sh"

walk_begin pages "${BASH_SOURCE[0]}" "${1:-}" sox
SPOKEN=$OUT/spoken.txt
: >"$SPOKEN"
KORVANE_PID= BOARD_PID=
cleanup() {
  [ -n "$KORVANE_PID" ] && kill "$KORVANE_PID" 2>/dev/null || true
  [ -n "$BOARD_PID" ] && kill "$BOARD_PID" 2>/dev/null || true
  stop_session
}
trap cleanup EXIT

# step TITLE KEYS...: presses the keys, waits, writes down what Orca spoke
# and where the focus is.
step() {
  local title=$1 mark
  shift
  mark=$(log_mark)
  xdotool key --delay 200 "$@"
  settle 1 12
  note "== $title  [keys: $*]  focus: $(focused)"
  spoken_since "$mark" | tee -a "$SPOKEN" | sed 's/^/   «/; s/$/»/' | tee -a "$TRANSCRIPT"
}
typed() {
  local title=$1 text=$2 mark
  mark=$(log_mark)
  xdotool type --delay 120 "$text"
  settle 0.5 8
  note "== $title  [typed: $text]  focus: $(focused)"
  spoken_since "$mark" | tee -a "$SPOKEN" | sed 's/^/   «/; s/$/»/' | tee -a "$TRANSCRIPT"
}

start_session "$OUT"
ip link show lo | grep -q UP || ip link set lo up
"$BOARD" --port=8080 --variable temperature=24 --variable humidity=40 --function led=1 >"$OUT/board.log" 2>&1 &
BOARD_PID=$!

"$KORVANE" >"$OUT/korvane.log" 2>&1 &
KORVANE_PID=$!
wait_for 20 sh -c "xdotool search --pid $KORVANE_PID | grep -q ." || { note "error: no window"; exit 1; }
WINDOW=$(xdotool search --pid "$KORVANE_PID" | tail -1)
xdotool windowfocus "$WINDOW"
settle 2 10
# Before anything can send: the host box gets 127.0.0.1 (not part of the task's speech).
xdotool key ctrl+a && xdotool type --delay 50 127.0.0.1
settle 0.5 5
focused | grep -q "|127.0.0.1$" || { note "error: the host box holds $(focused)"; exit 1; }

step "to the page Плата" ctrl+Tab ctrl+Tab
step "Обновить" space
step "Tab past the record line to the variables" Tab Tab
step "Down to temperature" Down
step "Enter: read it" Return
step "Tab on to Функция" Tab Tab Tab
typed "the function's name" led
step "Tab to Параметры" Tab
typed "the parameter" 1
step "Tab to Вызвать and press it" Tab space
step "to the page Журнал" ctrl+Tab
step "Home: the newest row" Home

note ""
note "board: $(wc -l <"$OUT/board.log") lines; last: $(tail -n 1 "$OUT/board.log")"
if grep -Eqi 'фигурн|кавычк' "$SPOKEN"; then note "SPOKEN: braces or quotes were read out"; fi
text=$(tr '\n' ' ' <"$SPOKEN")
espeak-ng -v ru -w "$OUT/spoken.wav" "$text" 2>/dev/null
note "speech: $(soxi -D "$OUT/spoken.wav" 2>/dev/null || echo '?') s with espeak-ng's Russian voice at its default rate"
note "Orca's log: $ORCA_LOG; this transcript: $TRANSCRIPT"
