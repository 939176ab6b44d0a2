#!/usr/bin/env bash
# The README's other commands, as written, once ./build-and-test.sh has
# built everything: starting the program and the simulator, installing
# into ~/.local (a scratch home here), making the .deb, and with --windows
# the Windows build. Each is checked for what the README says of it.
# Usage: scripts/readme-commands.sh [--windows]
source "$(dirname "$0")/common.sh"
cd "$ROOT"
fail() { echo "FAIL: $*" >&2; exit 1; }
# grep -q stops reading at its first match, and under pipefail the writer
# it leaves behind fails the pipe: this one reads to the end.
has() { grep "$@" >/dev/null; }
# Neither symbols nor debugging sections: what a stripped program keeps.
stripped() { ! readelf -S "$1" | has -E '\.(symtab|debug_info) '; }

# ./build-and-run.sh: the window comes up and stays (offscreen, for 5 s).
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
rc=0
run_isolated env QT_QPA_PLATFORM=offscreen timeout 5 ./build-and-run.sh >/dev/null || rc=$?
[ "$rc" -eq 124 ] || fail "./build-and-run.sh ended with exit code $rc within 5 s"
echo "PASS: ./build-and-run.sh starts the window"

# The walk-through's simulator, on its default port, which only a namespace
# of its own is sure to have free.
namespace_note
if [ -n "$KORVANE_NO_NAMESPACE" ]; then
  echo "SKIP: ./build/tools/board/korvane-board on port 8080: no network namespace ($KORVANE_NO_NAMESPACE)"
else
  out=$(run_isolated timeout 2 ./build/tools/board/korvane-board 2>&1 || true)
  grep -q '^Listening on 127.0.0.1:8080$' <<<"$out" || fail "korvane-board: $out"
  echo "PASS: ./build/tools/board/korvane-board listens on 127.0.0.1:8080"
fi

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME=$home bash -c 'cmake --install build --prefix ~/.local' >/dev/null
for program in korvane korvane-board; do
  [ -x "$home/.local/bin/$program" ] || fail "~/.local/bin/$program was not installed"
  stripped "$home/.local/bin/$program" || fail "~/.local/bin/$program is not stripped"
done
for size in 16 24 32 48 64 128 256; do
  [ -f "$home/.local/share/icons/hicolor/${size}x$size/apps/korvane.png" ] || fail "no ${size}x$size icon"
done
[ -f "$home/.local/share/applications/korvane.desktop" ] || fail "no desktop entry"
[ ! -e "$home/.local/lib/sysctl.d" ] || fail "the system's ping range file went into ~/.local"
# As from a text console: no display.
version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$home/.local/bin/korvane" --version) ||
  fail "~/.local/bin/korvane --version failed without a display"
[[ $version == "korvane "[0-9]* ]] || fail "~/.local/bin/korvane --version printed: $version"
zcat "$home/.local/share/man/man1/korvane.1.gz" | has '^\.B \\-\\-help$' || fail "the manual page lists no --help"
echo "PASS: cmake --install build --prefix ~/.local: stripped programs, desktop entry, icons 16 to 256, $version"

rm -f build/korvane_*.deb
(cd build && cpack -G DEB) >/dev/null
deb=$(ls build/korvane_*.deb)
dpkg-deb -c "$deb" | has ' \./usr/lib/sysctl\.d/60-korvane-ping\.conf$' || fail "the .deb lacks its ping range file"
dpkg-deb -I "$deb" | has -E '^ +[0-9]+ bytes, +[0-9]+ lines +\* +postinst ' || fail "the .deb lacks its postinst"
dpkg-deb -I "$deb" | has -E '^ +[0-9]+ bytes, +[0-9]+ lines +\* +postrm ' || fail "the .deb lacks its postrm"
unpacked=$(mktemp -d)
dpkg-deb -x "$deb" "$unpacked"
stripped "$unpacked/usr/bin/korvane" && stripped "$unpacked/usr/bin/korvane-board" || fail "the .deb's programs are not stripped"
grep -qF 'GNU General Public License version 3: /usr/share/common-licenses/GPL-3.' "$unpacked/usr/share/doc/korvane/copyright" ||
  fail "the .deb's copyright file does not say that korvane is under the GPL version 3"
rm -rf "$unpacked"
for library in libqt6charts6 libqt6serialport6; do
  dpkg-deb -f "$deb" Depends | has -w "$library" || fail "the .deb does not depend on $library"
done
echo "PASS: (cd build && cpack -G DEB): $(basename "$deb") with the ping range file and its scripts," \
  "its licence said, Qt Charts and Qt Serial Port depended on"

if [ "${1:-}" = --windows ]; then
  scripts/windows-build.sh >/dev/null
  ls build-win/korvane-*-win64.zip build-win/korvane-*-win64.exe >/dev/null || fail "scripts/windows-build.sh made no download"
  echo "PASS: scripts/windows-build.sh: $(cd build-win && ls korvane-*-win64.zip korvane-*-win64.exe | paste -sd ' ')"
fi
