#!/usr/bin/env bash
# The program as a real process under a real window manager: with a board
# that takes requests and never answers, and more typed requests queued
# behind the one it waits on, closing the window through the window manager
# (wmctrl -c, then Alt+F4) ends the program at once with exit status 0.
set -u
exe=$1
for tool in xvfb-run xdotool openbox wmctrl python3; do
  command -v $tool >/dev/null || { echo "SKIP: needs $tool"; exit 0; }
done

xvfb-run -a -s "-screen 0 1280x1024x24" bash -s "$exe" <<'INNER'
exe=$1
unset QT_QPA_PLATFORM
openbox >/dev/null 2>&1 &
wm=$!
for _ in $(seq 100); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
# The silent board: takes every connection and reads nothing back.
ports=$(mktemp)
python3 -c '
import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(64)
print(s.getsockname()[1], flush=True)
held = []
end = time.time() + 120
s.settimeout(1)
while time.time() < end:
    try:
        held.append(s.accept()[0])
        print("accepted", flush=True)
    except socket.timeout:
        pass
' > "$ports" &
board=$!
for _ in $(seq 100); do [ -s "$ports" ] && break; sleep 0.1; done
port=$(head -n 1 "$ports")
finish() { kill "$board" "$wm" 2>/dev/null; rm -f "$ports"; }
trap finish EXIT

rc=0
for how in "wmctrl -c" "Alt+F4"; do
  "$exe" >/dev/null 2>&1 &
  pid=$!
  id=
  for _ in $(seq 300); do
    id=$(xdotool search --onlyvisible --name '^Korvane$' 2>/dev/null | head -n 1)
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || { echo "FAIL: no window"; kill "$pid"; exit 1; }
  # Into the URL box, at its place in the window; each keystroke there is a
  # GET, and those after the URL is whole queue behind it. A window that
  # has only just been mapped (Wine's, above all) may not take the first
  # keys yet: then the URL is typed again.
  xdotool windowactivate --sync "$id" >/dev/null 2>&1 || xdotool windowfocus --sync "$id"
  accepted=$(grep -c accepted "$ports")
  for attempt in 1 2 3; do
    xdotool mousemove --window "$id" 200 45 click 1
    xdotool key ctrl+a BackSpace
    xdotool type --delay 10 "http://127.0.0.1:$port/digital/5/queued"
    for _ in $(seq 100); do [ "$(grep -c accepted "$ports")" -gt "$accepted" ] && break; sleep 0.05; done
    [ "$(grep -c accepted "$ports")" -gt "$accepted" ] && break
  done
  [ "$(grep -c accepted "$ports")" -gt "$accepted" ] || { echo "FAIL: $how: the board never got the request"; kill "$pid"; exit 1; }
  start=$(date +%s%N)
  if [ "$how" = "wmctrl -c" ]; then
    wmctrl -c Korvane
  else
    xdotool key alt+F4
  fi
  for _ in $(seq 250); do kill -0 "$pid" 2>/dev/null || break; sleep 0.02; done
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  if kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: $how: still running 5 s after the close"
    kill -9 "$pid"
    rc=1
    continue
  fi
  wait "$pid"; status=$?
  if [ "$status" -ne 0 ]; then
    echo "FAIL: $how: exit status $status"
    rc=1
  else
    echo "PASS: $how during a wait ends the program with status 0, $ms ms after the close"
  fi
done
exit $rc
INNER
