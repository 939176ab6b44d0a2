#!/usr/bin/env bash
# Cross-builds the Windows program and packs the download:
# build-win/korvane-<version>-win64.zip (and the .exe installer). Needs
# scripts/windows-deps.sh to have run once. Extra arguments go to CMake.
source "$(dirname "$0")/common.sh"
source "$ROOT/scripts/windows-env.sh"
WIN_BUILD=${KORVANE_WIN_BUILD_DIR:-$ROOT/build-win}

for part in qt/.korvane-qt qt/.korvane-qt6-charts qt/.korvane-qt6-serialport curl/.korvane-curl; do
  if ! compgen -G "$WIN_CACHE/$part-*" >/dev/null; then
    echo "error: no Windows Qt (with Qt Charts and Qt Serial Port) and libcurl in $WIN_CACHE;" \
      "run scripts/windows-deps.sh first" >&2
    exit 1
  fi
done

# The benchmarks stay Linux programs (they start processes and poll as POSIX
# does); scripts/windows-bench-startup.sh builds the one that runs on Windows.
werror=OFF
[ "${CI:-}" = true ] && werror=ON
build "$WIN_BUILD" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" -DKORVANE_WIN_CACHE="$WIN_CACHE" \
  -DKORVANE_BENCH=OFF -DKORVANE_WERROR=$werror "$@"
(cd "$WIN_BUILD" && rm -f korvane-*-win64.zip korvane-*-win64.exe && cpack >/dev/null)
for download in "$WIN_BUILD"/korvane-*-win64.{zip,exe}; do
  [ -e "$download" ] && echo "$download ($(stat -c %s "$download") bytes)"
done
