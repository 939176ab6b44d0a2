# Cross-builds for 64-bit Windows with Debian's mingw-w64 (posix threads),
# against the Qt and libcurl that scripts/windows-deps.sh puts in its cache.
# Tests run under Wine through scripts/wine-run.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KORVANE_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KORVANE_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KORVANE_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${KORVANE_MINGW}-windres)

# The cache the deps script fills; the same default as there.
if(NOT KORVANE_WIN_CACHE)
  if(DEFINED ENV{KORVANE_WIN_CACHE})
    set(KORVANE_WIN_CACHE $ENV{KORVANE_WIN_CACHE})
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(KORVANE_WIN_CACHE $ENV{XDG_CACHE_HOME}/korvane-win)
  else()
    set(KORVANE_WIN_CACHE $ENV{HOME}/.cache/korvane-win)
  endif()
endif()
set(KORVANE_WIN_CACHE ${KORVANE_WIN_CACHE} CACHE PATH "Where the Windows Qt and libcurl are")
# try_compile projects get the toolchain file again, without the cache.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KORVANE_WIN_CACHE)

set(CMAKE_FIND_ROOT_PATH /usr/${KORVANE_MINGW} ${KORVANE_WIN_CACHE}/qt ${KORVANE_WIN_CACHE}/curl)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# moc, rcc and uic come from the host's Qt of the same version.
if(NOT QT_HOST_PATH)
  set(QT_HOST_PATH /usr CACHE PATH "The host Qt whose tools the build runs")
endif()

get_filename_component(KORVANE_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KORVANE_SOURCE_ROOT}/scripts/wine-run.sh)
