# Where the Windows build's dependencies and Wine prefix live; sourced by the
# windows-*.sh scripts and the Wine runner.
WIN_CACHE=${KORVANE_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/korvane-win}
export WINEARCH=win64
export WINEPREFIX=${KORVANE_WINEPREFIX:-$WIN_CACHE/prefix}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono, no Gecko: a prefix that would download them asks no one.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
MINGW_DLL_DIRS=("$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name 2>/dev/null || echo /nonexistent/x)")"
  /usr/x86_64-w64-mingw32/lib)
