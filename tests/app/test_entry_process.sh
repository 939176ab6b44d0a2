#!/usr/bin/env bash
# The program as a real process on a real X display: "/ih" shows the box and
# nothing else, then exits 0 once OK is pressed; any other first argument,
# Qt's own options included, starts the window.
set -u
exe=$1
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || { echo "SKIP: needs xvfb-run and xdotool"; exit 0; }

xvfb-run -a bash -s "$exe" <<'INNER'
exe=$1
unset QT_QPA_PLATFORM

# Prints the id of the visible window titled exactly $1 once it shows, while
# process $2 runs; nothing if it never does.
wait_for_window() {
  local id
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return; }
    kill -0 "$2" 2>/dev/null || return
    sleep 0.1
  done
}
shown() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }

"$exe" /ih &
pid=$!
box=$(wait_for_window 'HiAsm Info' "$pid")
[ -n "$box" ] || { echo "FAIL: no information box"; kill "$pid" 2>/dev/null; exit 1; }
shown Korvane && { echo "FAIL: the main window was shown"; kill "$pid"; exit 1; }
xdotool windowfocus --sync "$box" key Return
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { echo "FAIL: still running after OK"; kill "$pid"; exit 1; }
wait "$pid"; rc=$?
[ "$rc" -eq 0 ] || { echo "FAIL: exit code $rc"; exit 1; }
echo "PASS: /ih shows only the box and exits 0"

# "-reverse /ih" has "/ih" second: the window starts, and Qt never sees the option.
"$exe" -reverse /ih &
pid=$!
window=$(wait_for_window Korvane "$pid")
shown 'HiAsm Info' && box=yes || box=
kill "$pid" 2>/dev/null
[ -n "$window" ] || { echo "FAIL: -reverse /ih did not start the window"; exit 1; }
[ -z "$box" ] || { echo "FAIL: -reverse /ih showed the information box"; exit 1; }
echo "PASS: a first argument other than /ih starts the window"
INNER
