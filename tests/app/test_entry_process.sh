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
