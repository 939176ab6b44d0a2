#!/usr/bin/env bash
# The Windows program: cross-builds it, runs its tests under Wine, packs the
# download, and checks that the unpacked download starts in a fresh Wine
# prefix that knows nothing of the build, shows its window and fetches from a
# board on loopback. Runs itself inside a loopback-only network namespace;
# scripts/windows-deps.sh must have filled the cache before.
source "$(dirname "$0")/common.sh"
if [ -z "${KORVANE_ISOLATED:-}" ]; then
  run_isolated bash "$0" "$@"
  exit
fi
source "$ROOT/scripts/windows-env.sh"
WIN_BUILD=${KORVANE_WIN_BUILD_DIR:-$ROOT/build-win}

start=$SECONDS
# The README's command as it stands.
KORVANE_WIN_BUILD_DIR=$WIN_BUILD "$ROOT/scripts/windows-build.sh"
echo "Windows build and download: $((SECONDS - start)) s"

# Wine's server makes the program's sockets, so it must be one started in
# this namespace, not one left running outside it.
wineserver -k 2>/dev/null || true
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -n "${fresh:-}" ] && WINEPREFIX=$fresh/prefix wineserver -k 2>/dev/null
  [ -n "${fresh:-}" ] && rm -rf "$fresh"
  return 0
}
trap cleanup EXIT

# Two at a time: every Wine process goes through the one Wine server, and
# with more at once a test's requests can miss their 1 s limits.
ctest --test-dir "$WIN_BUILD" --output-on-failure --parallel 2 --timeout 300
suite_summary "$WIN_BUILD" "Windows suite"

# The download, as a user gets it.
zip=$(ls "$WIN_BUILD"/korvane-*-win64.zip)
fresh=$(mktemp -d)
unzip -q "$zip" -d "$fresh"
program=$(ls "$fresh"/korvane-*-win64/korvane.exe)
folder=$(dirname "$program")
cmp -s /usr/share/qt6/translations/qtbase_ru.qm "$folder/translations/qtbase_ru.qm" ||
  { echo "FAIL: the download lacks Qt's Russian texts, translations/qtbase_ru.qm"; exit 1; }
# Qt Charts puts korvane under the GPL: the download says so, with the texts.
for text in GPL-3 LGPL-3; do
  cmp -s "/usr/share/common-licenses/$text" "$folder/LICENSES/$text.txt" ||
    { echo "FAIL: the download lacks the licence text LICENSES/$text.txt"; exit 1; }
done
grep -qF 'GNU General Public License version 3: LICENSES\GPL-3.txt.' "$folder/COPYING.txt" ||
  { echo "FAIL: the download's COPYING.txt does not say that korvane is under the GPL version 3"; exit 1; }
echo "PASS: the download says in COPYING.txt which licences apply and carries the GPL-3 and LGPL-3 texts"

# Whether they are where Qt looks: the test of the Russian edit-box menu, run
# from a copy of the unpacked folder, takes Qt's prefix from there just as
# the program does.
copy=$fresh/with-test
cp -r "$folder" "$copy"
cp "$(find "$WIN_BUILD" -name tst_entry.exe | head -n 1)" "$WIN_CACHE/qt/bin/Qt6Test.dll" "$copy/"
# Likewise whether Qt Charts and Qt Serial Port load from there and work.
cp "$(find "$WIN_BUILD" -name tst_qtmodules_win.exe | head -n 1)" "$copy/"

# "Тест" pings first, and under Wine the echo needs a Linux ICMP socket, which
# a user outside a namespace of their own may lack.
no_probe=
icmp_allowed || no_probe="no ICMP socket for this user here (not root, and no group of ours in net.ipv4.ping_group_range)"

# A prefix of its own, and nothing of the build on the way: no WINEPATH, no
# Qt variables, both programs started from their own folder. The board is
# the download's simulator.
env -i PATH="$PATH" HOME="$fresh" WINEPREFIX="$fresh/prefix" WINEARCH=win64 WINEDEBUG=-all \
  WINEDLLOVERRIDES="mscoree,mshtml=" BOARD_LOG="$fresh/board.log" PROGRAM="$program" OUT="$WIN_BUILD" \
  COPY="$copy" NO_PROBE="$no_probe" xvfb-run -a -s '-screen 0 1024x768x24' bash -s <<'INNER'
set -u
wineboot --init >/dev/null 2>&1
(cd "$COPY" && wine tst_entry.exe -o entry.txt,txt editBoxMenuIsRussian >/dev/null 2>&1)
tr -d '\r' < "$COPY/entry.txt" | grep -q '^PASS   : EntryTest::editBoxMenuIsRussian()$' ||
  { echo "FAIL: the edit boxes' menu is not Russian from the download's folder"; cat "$COPY/entry.txt"; exit 1; }
echo "PASS: from the download's folder Qt loads its Russian texts, and the edit boxes' menu is Russian"
(cd "$COPY" && wine tst_qtmodules_win.exe -o modules.txt,txt >/dev/null 2>&1)
tr -d '\r' < "$COPY/modules.txt" 2>/dev/null | grep -q '^Totals: [0-9]* passed, 0 failed' ||
  { echo "FAIL: Qt Charts or Qt Serial Port does not work from the download's folder"; cat "$COPY/modules.txt"; exit 1; }
echo "PASS: from the download's folder Qt Charts draws a chart and Qt Serial Port finds ports through Windows"
cd "$(dirname "$PROGRAM")"
wine korvane-board.exe --port 0 > "$BOARD_LOG" 2>&1 &
board=$!
for _ in $(seq 100); do grep -q '^Listening on' "$BOARD_LOG" && break; sleep 0.1; done
BOARD_PORT=$(tr -d '\r' < "$BOARD_LOG" | sed -n 's/^Listening on .*:\([0-9]*\)$/\1/p')
[ -n "$BOARD_PORT" ] || { echo "FAIL: the board did not start"; cat "$BOARD_LOG"; exit 1; }
echo "PASS: the simulator listens on port $BOARD_PORT"
wine korvane.exe > "$OUT/korvane-wine.log" 2>&1 &
pid=$!
id=
for _ in $(seq 300); do
  id=$(xdotool search --onlyvisible --name '^Korvane$' 2>/dev/null | head -n 1)
  [ -n "$id" ] && break
  sleep 0.1
done
[ -n "$id" ] || { echo "FAIL: no window"; cat "$OUT/korvane-wine.log"; exit 1; }
echo "PASS: the window shows"
# The host box has the focus: the board's address, its port, then "Тест".
sleep 1
xdotool windowfocus --sync "$id"
xdotool key --delay 50 ctrl+a && xdotool type --delay 20 127.0.0.1
xdotool key --delay 50 Tab ctrl+a && xdotool type --delay 20 "$BOARD_PORT"
if [ -z "$NO_PROBE" ]; then
  xdotool key --delay 50 Tab space
  # The reply is in once the board has logged it.
  for _ in $(seq 100); do tr -d '\r' < "$BOARD_LOG" | grep -q '^GET / -> 200$' && break; sleep 0.1; done
fi
# Then the window is closed as a user closes it.
xdotool windowfocus --sync "$id" key alt+F4
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { echo "FAIL: still running after its window was closed"; kill "$pid"; exit 1; }
wait "$pid"; rc=$?
[ "$rc" -eq 0 ] || { echo "FAIL: exit code $rc"; exit 1; }
echo "PASS: closing the window ends the program with exit code 0"
kill "$board"
INNER
if [ -n "$no_probe" ]; then
  echo "SKIP: the download's \"Тест\" against the board: $no_probe"
  result "skip	Windows download	1	$no_probe"
  result "pass	Windows download (unpacked in a fresh prefix: licences, Russian texts, Qt Charts and Serial Port, window, exit)"
else
  tr -d '\r' < "$fresh/board.log" | grep -q '^GET / -> 200$' || { echo "FAIL: the board saw no link test"; cat "$fresh/board.log"; exit 1; }
  echo "PASS: the unpacked download fetched / from the board after the probe"
  result "pass	Windows download (unpacked in a fresh prefix: licences, Russian texts, Qt Charts and Serial Port, window, link test, exit)"
fi
echo "Windows part: $((SECONDS - start)) s"
