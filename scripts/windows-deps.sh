#!/usr/bin/env bash
# Makes what the Windows build needs, once: Debian's cross compiler and Wine,
# and Qt and libcurl for Windows built from Debian's own source packages into
# a cache folder outside the build tree. Safe to run again: a finished part
# leaves a stamp and is not built twice.
#
#   KORVANE_WIN_CACHE  the cache folder (default ~/.cache/korvane-win)
#   KORVANE_WIN_JOBS   parallel compile jobs (default: KORVANE_JOBS, or every core)
source "$(dirname "$0")/common.sh"
source "$ROOT/scripts/windows-env.sh"
JOBS=${KORVANE_WIN_JOBS:-$JOBS}
SOURCES=$WIN_CACHE/src
mkdir -p "$WIN_CACHE" "$SOURCES"

need_packages "${WIN_PACKAGES[@]}"

# apt-get source with a private list: deb-src entries made from this
# machine's own apt sources, so no host is named here and /etc stays as it is.
APT_DIR=$WIN_CACHE/apt
apt_src() {
  apt-get -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$APT_DIR/sources.list.d" \
    -o Dir::State::Lists="$APT_DIR/lists" -o Dir::Cache="$APT_DIR/cache" \
    -o APT::Sandbox::User=root "$@"
}
apt_src_ready=
prepare_apt_src() {
  [ -n "$apt_src_ready" ] && return 0
  mkdir -p "$APT_DIR/sources.list.d" "$APT_DIR/lists/partial" "$APT_DIR/cache/archives/partial"
  local out=$APT_DIR/sources.list.d/source.sources list=$APT_DIR/sources.list.d/source.list
  rm -f "$out" "$list"
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -e "$file" ] || continue
    sed -E 's/^Types:.*/Types: deb-src/' "$file" >> "$out"
    echo >> "$out"
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$file" ] || continue
    sed -nE 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file" >> "$list"
  done
  apt_src update -qq
  apt_src_ready=1
}

# fetch PACKAGE VERSION: Debian's source of PACKAGE at VERSION, unpacked and
# patched, in $SOURCES/PACKAGE-VERSION; prints that folder.
fetch_source() {
  local package=$1 version=$2 dir=$SOURCES/$1-$2
  if [ ! -e "$dir/.korvane-unpacked" ]; then
    prepare_apt_src >&2
    rm -rf "$dir.tmp" "$dir"
    mkdir -p "$dir.tmp"
    heartbeat_start "fetching the source of $package" >&2
    (cd "$dir.tmp" && apt_src source -qq "$package=$version" >&2)
    heartbeat_stop
    local unpacked
    unpacked=$(find "$dir.tmp" -mindepth 1 -maxdepth 1 -type d | head -1)
    mv "$unpacked" "$dir"
    rm -rf "$dir.tmp"
    touch "$dir/.korvane-unpacked"
  fi
  echo "$dir"
}

installed_version() {
  dpkg-query -W -f='${Version}' "$1"
}

TOOLCHAIN=$ROOT/cmake/mingw-w64.cmake

# Where the host Qt keeps its CMake packages (Debian: below the multiarch folder).
qt_host_cmake_dir() {
  dirname "$(dirname "$(dpkg -L qt6-base-dev | grep -m1 '/Qt6HostInfo/Qt6HostInfoConfig.cmake$')")"
}

# cmake_build NAME SOURCE [options]: configures, builds and installs a
# dependency for Windows into $WIN_CACHE/NAME, emptied first. The compilers'
# output goes to NAME-configure.log and NAME-build.log in the cache, shown
# when a step fails; a build cut short goes on where it stopped.
cmake_build() {
  rm -rf "${WIN_CACHE:?}/$1"
  cmake_build_into "$WIN_CACHE/$1" "$@"
}
# cmake_build_into PREFIX NAME SOURCE [options]: the same into PREFIX as it is.
cmake_build_into() {
  local prefix=$1 name=$2 src=$3
  shift 3
  heartbeat_start "configuring $name"
  cmake -S "$src" -B "$WIN_CACHE/build-$name" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_INSTALL_PREFIX="$prefix" "$@" \
    > "$WIN_CACHE/$name-configure.log" 2>&1 || { tail -40 "$WIN_CACHE/$name-configure.log"; exit 1; }
  heartbeat_stop
  heartbeat_start "building $name" "$WIN_CACHE/$name-build.log"
  cmake --build "$WIN_CACHE/build-$name" --parallel "$JOBS" > "$WIN_CACHE/$name-build.log" 2>&1 \
    || { tail -40 "$WIN_CACHE/$name-build.log"; exit 1; }
  heartbeat_stop
  cmake --install "$WIN_CACHE/build-$name" >/dev/null
  rm -rf "$WIN_CACHE/build-$name"
}

# Qt: the host's version exactly, for the host's moc, rcc and uic must match.
build_qt() {
  local version stamp
  version=$(installed_version qt6-base-dev)
  local options=(
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF -DQT_BUILD_MANUAL_TESTS=OFF
    -DFEATURE_opengl=OFF -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_icu=OFF
    -DFEATURE_xml=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF
    -DFEATURE_openssl=OFF -DFEATURE_vulkan=OFF -DFEATURE_dynamicgl=OFF
    # Debian's source leaves out the tablet API's header.
    -DFEATURE_tabletevent=OFF
    # The offscreen platform the tests use needs FreeType.
    -DFEATURE_freetype=ON -DFEATURE_system_freetype=OFF
    -DFEATURE_harfbuzz=ON -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF
    -DFEATURE_zstd=OFF -DFEATURE_system_png=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF
    -DFEATURE_testlib=ON -DFEATURE_network=ON
  )
  # The stamp names the version and the options, so that changing either builds again.
  stamp=$WIN_CACHE/qt/.korvane-qt-$version-$(printf '%s\n' "${options[@]}" | md5sum | cut -c1-8)
  [ -e "$stamp" ] && return 0
  echo "Building Qt $version for Windows (about 12 minutes on 2 cores)"
  local src
  src=$(fetch_source qt6-base "$version")
  cmake_build qt "$src" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$(qt_host_cmake_dir)" "${options[@]}"
  touch "$stamp"
}

# build_qt_module SOURCE DEV TITLE: a Qt module beyond qtbase, from Debian's
# source of the version of DEV installed for Linux, which must be the Qt of
# qtbase's; installed into the cache's Qt, as Qt's own modules are. Its stamp
# lives there too, so that building qtbase again builds the module again.
build_qt_module() {
  local package=$1 dev=$2 title=$3 version base stamp src
  version=$(installed_version "$dev")
  base=$(installed_version qt6-base-dev)
  if [ "${version%%[+-]*}" != "${base%%[+-]*}" ]; then
    echo "error: $dev $version is not of the Qt of qt6-base-dev $base" >&2
    exit 1
  fi
  local options=(
    -DCMAKE_BUILD_TYPE=Release
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF -DQT_BUILD_MANUAL_TESTS=OFF
  )
  stamp=$WIN_CACHE/qt/.korvane-$package-$version-$(printf '%s\n' "${options[@]}" | md5sum | cut -c1-8)
  [ -e "$stamp" ] && return 0
  echo "Building $title $version for Windows"
  src=$(fetch_source "$package" "$version")
  cmake_build_into "$WIN_CACHE/qt" "$package" "$src" -DKORVANE_WIN_CACHE="$WIN_CACHE" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$(qt_host_cmake_dir)" "${options[@]}"
  touch "$stamp"
}

# libcurl: the host's version where the archive still has it, with Windows'
# own TLS and nothing else.
build_curl() {
  local version stamp
  version=$(installed_version libcurl4-openssl-dev 2>/dev/null || true)
  local options=(
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF
    -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF
    -DUSE_LIBIDN2=OFF -DUSE_NGHTTP2=OFF -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF
    -DCURL_DISABLE_LDAP=ON -DENABLE_MANUAL=OFF -DCURL_CA_PATH=none -DCURL_CA_BUNDLE=none
  )
  stamp=$WIN_CACHE/curl/.korvane-curl-$version-$(printf '%s\n' "${options[@]}" | md5sum | cut -c1-8)
  [ -e "$stamp" ] && return 0
  echo "Building libcurl $version for Windows"
  local src
  src=$(fetch_source curl "$version")
  cmake_build curl "$src" "${options[@]}"
  touch "$stamp"
}

# A Wine prefix of our own, made without Mono and Gecko so that nothing is
# downloaded.
make_prefix() {
  local stamp=$WINEPREFIX/.korvane-prefix
  [ -e "$stamp" ] && return 0
  echo "Making the Wine prefix"
  rm -rf "$WINEPREFIX"
  heartbeat_start "making the Wine prefix"
  WINEDLLOVERRIDES="mscoree,mshtml=" wineboot --init >/dev/null 2>&1
  wineserver -w
  heartbeat_stop
  # Wine's own fonts, "MS Sans Serif" among them, where programs look first.
  cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
  touch "$stamp"
}

# Qt's Russian texts where the Windows Qt of the cache looks for them, so
# that the tests under Wine load them as the download does from its folder.
# Not part of Qt's stamp: a cache made before this gets them too.
add_qt_translation() {
  local file=/usr/share/qt6/translations/qtbase_ru.qm
  mkdir -p "$WIN_CACHE/qt/translations"
  cmp -s "$file" "$WIN_CACHE/qt/translations/qtbase_ru.qm" || cp "$file" "$WIN_CACHE/qt/translations/"
}

start=$SECONDS
build_qt
build_qt_module qt6-charts qt6-charts-dev "Qt Charts"
build_qt_module qt6-serialport qt6-serialport-dev "Qt Serial Port"
add_qt_translation
build_curl
make_prefix
echo "Windows dependencies ready in $WIN_CACHE ($((SECONDS - start)) s)"
