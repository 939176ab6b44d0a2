#!/usr/bin/env bash
# Start-up of the Windows program under Wine against a bare Qt window with
# the same widgets built the same way (bench/startup), on Wine's own window
# system under Xvfb: wall time from start to exit at the first paint, and
# peak resident memory, in alternating runs. Medians, with min and max.
#
#   windows-bench-startup.sh [RUNS]     (default 15)
source "$(dirname "$0")/common.sh"
source "$ROOT/scripts/windows-env.sh"
RUNS=${1:-15}
WIN_BUILD=${KORVANE_WIN_BUILD_DIR:-$ROOT/build-win}

build "$WIN_BUILD" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" -DKORVANE_WIN_CACHE="$WIN_CACHE" \
  -DKORVANE_BENCH=ON -- startup_real startup_bare startup_bare_curl >/dev/null

exec xvfb-run -a -s '-screen 0 1024x768x24' bash -s "$ROOT" "$WIN_BUILD" "$RUNS" <<'INNER'
set -euo pipefail
root=$1 build=$2 runs=$3
run=$root/scripts/wine-run.sh
work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
# Stripped, as the download ships them: Wine reads a program's debug
# sections into memory with the rest, which would count the size of our
# symbols against the bare window's.
mkdir "$work/bin"
for exe in startup_real startup_bare startup_bare_curl; do
  x86_64-w64-mingw32-strip -o "$work/bin/$exe.exe" "$build/$exe.exe"
done
cd "$work/bin"
# One server for all runs, started before them, so that no run pays for it
# and none counts its memory.
wineserver -p
"$run" ./startup_real.exe --dump "$work/dump" >/dev/null 2>&1
[ -s "$work/dump" ] || { echo "startup_real wrote no widget dump" >&2; exit 1; }
dump=$(printf 'Z:%s' "${work//\//\\}")\\dump

# time_one NAME ARGS...: appends "seconds kilobytes" to $work/NAME
time_one() {
  local name=$1; shift
  /usr/bin/time -f '%e %M' -o "$work/one" "$run" "$@" >/dev/null 2>&1
  cat "$work/one" >> "$work/$name"
}
for _ in $(seq 2); do   # warm the caches
  time_one warm ./startup_real.exe; time_one warm ./startup_bare.exe "$dump"
done
for _ in $(seq "$runs"); do
  time_one real ./startup_real.exe
  time_one bare ./startup_bare.exe "$dump"
  time_one bare_curl ./startup_bare_curl.exe "$dump"
done

# median min max of column $2 in file $1
stats() { cut -d' ' -f"$2" "$1" | sort -n | awk '{v[NR]=$1} END {printf "%s (%s..%s)", v[int((NR+1)/2)], v[1], v[NR]}'; }
median() { cut -d' ' -f"$2" "$1" | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
for name in real bare bare_curl; do
  printf '%-10s start-up %s s   peak RSS %s KiB\n' "$name" "$(stats "$work/$name" 1)" "$(stats "$work/$name" 2)"
done
awk -v r="$(median "$work/real" 1)" -v b="$(median "$work/bare" 1)" -v c="$(median "$work/bare_curl" 1)" \
  'BEGIN {printf "start-up: %.3f x the bare window, %.3f x the bare window with libcurl\n", r / b, r / c}'
awk -v r="$(median "$work/real" 2)" -v b="$(median "$work/bare" 2)" -v c="$(median "$work/bare_curl" 2)" \
  'BEGIN {printf "peak RSS: %.3f x the bare window, %.3f x the bare window with libcurl\n", r / b, r / c}'
INNER
