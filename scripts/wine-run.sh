#!/usr/bin/env bash
# Runs a Windows program of the build under Wine: CTest's emulator for the
# Windows build. `wine-run.sh PROGRAM.exe [ARGS...]`, exit code passed on.
#
# Wine keeps QT_* variables of the Linux side from the program, but hands on
# WINEQT_* ones as QT_*: every QT_* here goes across that way.
set -euo pipefail
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$HERE/windows-env.sh"

windows_path() {
  local path=${1//\//\\}
  printf 'Z:%s' "$path"
}

# The build's DLLs are found along PATH: Qt's, libcurl's and the compiler's.
dirs=("$WIN_CACHE/qt/bin" "$WIN_CACHE/curl/bin" "${MINGW_DLL_DIRS[@]}")
winepath=
for dir in "${dirs[@]}"; do
  winepath+="${winepath:+;}$(windows_path "$dir")"
done
export WINEPATH="$winepath${WINEPATH:+;$WINEPATH}"

# Qt's plugins of the cache, unless the program brings its own.
: "${QT_PLUGIN_PATH:=$(windows_path "$WIN_CACHE/qt/plugins")}"
# QtTest writes through the debugger channel unless told to use stderr.
: "${QT_FORCE_STDERR_LOGGING:=1}"
# The offscreen platform reads fonts from a folder: Wine's own, which hold
# "MS Sans Serif", and the host's fonts.
: "${QT_QPA_FONTDIR:=$(windows_path /usr/share/wine/fonts)}"
export QT_PLUGIN_PATH QT_FORCE_STDERR_LOGGING QT_QPA_FONTDIR
for name in $(compgen -e QT_); do
  export "WINE$name=${!name}"
done

# A crash ends the test with Wine's backtrace instead of a debugger waiting.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winedbg.exe=d"

exec wine "$@"
