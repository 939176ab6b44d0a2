#!/usr/bin/env bash
# The program as a real process: "--help" and "--version" answer without a
# display; on a real X display "/ih" shows the box and nothing else, then
# exits 0 once OK is pressed; any other first argument, Qt's own options
# included, starts the window. Usage: test_entry_process.sh KORVANE [VERSION]
set -u
exe=$1
version=${2:-}

# --help and --version answer on standard output and exit 0 with no display
# at all, as on a text console, where starting the window would abort. Given
# the version only where the program runs as itself, not under Wine.
if [ -n "$version" ]; then
  err=$(mktemp)
  trap 'rm -f "$err"' EXIT
  quiet() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$exe" "$@" 2>"$err"; }
  out=$(quiet --version); rc=$?
  [ "$rc" -eq 0 ] || { echo "FAIL: --version exited with $rc: $(cat "$err")"; exit 1; }
  [ "$out" = "korvane $version" ] || { echo "FAIL: --version printed: $out"; exit 1; }
  [ -s "$err" ] && { echo "FAIL: --version wrote on standard error: $(cat "$err")"; exit 1; }
  out=$(quiet --help); rc=$?
  [ "$rc" -eq 0 ] || { echo "FAIL: --help exited with $rc: $(cat "$err")"; exit 1; }
  [[ $out == "Использование: korvane [/ih | --help | --version]"* ]] || { echo "FAIL: --help printed: $out"; exit 1; }
  for option in /ih --help --version; do
    grep -q "^  $option  " <<<"$out" || { echo "FAIL: --help says nothing of $option: $out"; exit 1; }
  done
  [ -s "$err" ] && { echo "FAIL: --help wrote on standard error: $(cat "$err")"; exit 1; }
  # Output that cannot be written is an error, said on standard error.
  quiet --help >/dev/full; rc=$?
  [ "$rc" -eq 1 ] || { echo "FAIL: --help into a full disk exited with $rc"; exit 1; }
  grep -q -- '--help' "$err" || { echo "FAIL: --help into a full disk said: $(cat "$err")"; exit 1; }
  echo "PASS: --help and --version answer on standard output without a display"
fi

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
