#!/usr/bin/env bash
# "/ih" as a real process on a real X display: the box and nothing else,
# then exit code 0 once OK is pressed.
set -u
exe=$1
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || { echo "SKIP: needs xvfb-run and xdotool"; exit 0; }

xvfb-run -a bash -s "$exe" <<'INNER'
exe=$1
unset QT_QPA_PLATFORM
"$exe" /ih &
pid=$!
box=
for _ in $(seq 100); do
  box=$(xdotool search --onlyvisible --name '^HiAsm Info$' 2>/dev/null | head -n 1)
  [ -n "$box" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$box" ] || { echo "FAIL: no information box"; kill "$pid" 2>/dev/null; exit 1; }
if xdotool search --onlyvisible --name '^Korvane$' >/dev/null 2>&1; then
  echo "FAIL: the main window was shown"; kill "$pid"; exit 1
fi
xdotool windowfocus --sync "$box" key Return
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { echo "FAIL: still running after OK"; kill "$pid"; exit 1; }
wait "$pid"; rc=$?
[ "$rc" -eq 0 ] || { echo "FAIL: exit code $rc"; exit 1; }
echo "PASS: /ih shows only the box and exits 0"
INNER
[ $? -eq 0 ] || exit 1

# Qt's own options are no switch to us: "-reverse /ih" has "/ih" second, so
# the window starts, and Qt never sees the option.
xvfb-run -a bash -s "$exe" <<'INNER'
exe=$1
unset QT_QPA_PLATFORM
"$exe" -reverse /ih &
pid=$!
window=
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name '^Korvane$' 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
box=$(xdotool search --onlyvisible --name '^HiAsm Info$' 2>/dev/null | head -n 1)
kill "$pid" 2>/dev/null
[ -n "$window" ] || { echo "FAIL: -reverse /ih did not start the window"; exit 1; }
[ -z "$box" ] || { echo "FAIL: -reverse /ih showed the information box"; exit 1; }
echo "PASS: a first argument other than /ih starts the window"
INNER
