# Shared by the two set-up commands: installs what is missing, configures and builds.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${KORVANE_BUILD_DIR:-$ROOT/build}
# Compile jobs and tests at once; every core unless told.
JOBS=${KORVANE_JOBS:-$(nproc)}

as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  else
    sudo "$@"
  fi
}

# Installs the Debian packages given that are not installed yet. Without root
# or sudo, says what to run as root and stops: the build itself stays the
# user's, and a build/ made by root would stand in the way of the next run.
# KORVANE_RERUN names the command to run again (default: this script).
# apt's own output (a first run's is some 900 lines of it) goes to a log in
# the build directory; the terminal gets one line per step.
need_packages() {
  local missing=() pkg
  for pkg in $(printf '%s\n' "$@" | awk '!seen[$0]++'); do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null; then
    {
      echo "error: missing packages: ${missing[*]}"
      echo "Installing them needs root, and there is no sudo. As root, run:"
      echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}"
      echo "then run ${KORVANE_RERUN:-$0} again as yourself."
    } >&2
    exit 1
  fi
  # Written by us, not by root, so that the build directory stays ours.
  mkdir -p "$BUILD"
  APT_LOG=$BUILD/apt.log
  : > "$APT_LOG"
  echo "Installing ${#missing[@]} package$([ ${#missing[@]} -eq 1 ] || echo s): ${missing[*]}"
  echo "  apt's output goes to $APT_LOG"
  # Asks for the password here, before the output goes to the log.
  [ "$(id -u)" -eq 0 ] || sudo -v
  apt_step "1/3 updating the package lists" update
  apt_step "2/3 downloading" install -y --no-install-recommends --download-only "${missing[@]}"
  apt_step "3/3 unpacking and setting up" install -y --no-install-recommends "${missing[@]}"
}

# apt_step LABEL ARGS...: one apt-get run as root, its output appended to
# APT_LOG; on failure says so with its last lines and the log's name, and stops.
apt_step() {
  local label=$1 rc=0
  shift
  echo "  $label"
  heartbeat_start "$label"
  {
    echo "# apt-get $*"
    # Waits for a lock held by another apt (unattended upgrades, another
    # user's run) rather than failing at once.
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"
  } >>"$APT_LOG" 2>&1 </dev/null || rc=$?
  heartbeat_stop
  [ "$rc" -eq 0 ] && return 0
  {
    echo "error: ${label#*/* } failed: apt-get exited with $rc. Its last lines:"
    tail -n 8 "$APT_LOG" | sed 's/^/    /'
    echo "apt's full output: $APT_LOG"
  } >&2
  exit 1
}

# heartbeat_start LABEL [LOG]: until heartbeat_stop, a line every 30 s that
# says the step still runs; with LOG, the last build step ("[n/N]") in it.
heartbeat_start() {
  local label=$1 log=${2:-} begun
  begun=$(date +%s)
  (
    # sleep's output is not ours, so that a reader of ours sees the end at once.
    # It ends with the script too, should a failing step end that first.
    while sleep 30 </dev/null >/dev/null 2>&1 && kill -0 $$ 2>/dev/null; do
      step=
      [ -z "$log" ] || step=$(grep -o '^\[[0-9]*/[0-9]*\]' "$log" 2>/dev/null | tail -n 1) || true
      echo "  ... $label: $(($(date +%s) - begun)) s${step:+, at $step}"
    done
  ) &
  HEARTBEAT=$!
}
heartbeat_stop() {
  [ -n "${HEARTBEAT:-}" ] || return 0
  kill "$HEARTBEAT" 2>/dev/null || true
  wait "$HEARTBEAT" 2>/dev/null || true
  HEARTBEAT=
}

# What building needs, with Boost's headers (its JSON parser is built in), Qt's
# Russian texts (the program loads them) and `file`, which `cpack -G DEB` runs.
# Qt Charts' CMake package needs Qt OpenGL's, which qt6-base-dev only recommends.
BUILD_PACKAGES=(build-essential cmake ninja-build pkg-config qt6-base-dev libcurl4-openssl-dev libboost1.81-dev
  qt6-charts-dev libqt6opengl6-dev qt6-serialport-dev qt6-translations-l10n file)
# Running the window on X, in a face as narrow as the one it was drawn in.
RUN_PACKAGES=(qt6-qpa-plugins fonts-dejavu-extra)
# The tests (a real X server for the program as a process and for real input,
# a session and accessibility bus for what screen readers are sent, the
# loopback namespace's tools, curl, which runs the log's copied command line,
# and a window manager and a silent board to close the program under) and the
# fuzzers' compiler.
TEST_PACKAGES=(qt6-qpa-plugins fonts-dejavu-extra xvfb xauth xdotool dbus at-spi2-core iproute2 util-linux
  curl clang-14 libclang-rt-14-dev openbox wmctrl python3)
# The Windows build: the cross compiler, what building Qt and libcurl from
# Debian's sources takes, Wine and its fonts, NSIS for the installer, and
# what the test of the download runs.
WIN_PACKAGES=("${BUILD_PACKAGES[@]}" perl dpkg-dev qt6-base-dev-tools g++-mingw-w64-x86-64-posix
  wine wine64 fonts-wine nsis unzip xvfb xauth xdotool iproute2 util-linux)

# build DIR [cmake options] [-- targets]: configures and builds everything, or the targets given.
build() {
  local dir=$1; shift
  local options=() targets=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do options+=("$1"); shift; done
  [ $# -gt 0 ] && shift && targets=(--target "$@")
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
  cmake --build "$dir" --parallel "$JOBS" "${targets[@]}"
}

# Why this user can make no network namespace, or nothing when it can.
no_namespace_reason() {
  if [ "$(id -u)" -eq 0 ]; then
    unshare -n true 2>/dev/null || echo "unshare -n is refused even to root here"
    return 0
  fi
  unshare -rn true 2>/dev/null && return 0
  local why="unprivileged user namespaces are refused here, as in a chroot or some containers"
  [ "$(cat /proc/sys/user/max_user_namespaces 2>/dev/null)" = 0 ] && why="user.max_user_namespaces is 0"
  [ "$(cat /proc/sys/kernel/unprivileged_userns_clone 2>/dev/null)" = 0 ] && why="kernel.unprivileged_userns_clone is 0"
  echo "not root, and $why"
}

# Says once, for the whole run, that the tests go without a namespace of their own.
namespace_note() {
  [ -n "${KORVANE_NO_NAMESPACE+set}" ] && return 0
  KORVANE_NO_NAMESPACE=$(no_namespace_reason)
  export KORVANE_NO_NAMESPACE
  [ -z "$KORVANE_NO_NAMESPACE" ] && return 0
  echo "note: no network namespace can be made ($KORVANE_NO_NAMESPACE): the tests run on this" \
    "machine's network, and the cases that need loopback alone or an ICMP socket are skipped" >&2
}

# Whether this process may open an ICMP socket: a raw one as root (of its
# namespace), or a datagram one for a group inside net.ipv4.ping_group_range.
icmp_allowed() {
  [ "$(id -u)" -eq 0 ] && return 0
  local low high group
  read -r low high < /proc/sys/net/ipv4/ping_group_range || return 1
  for group in $(id -G); do
    [ "$group" -ge "$low" ] && [ "$group" -le "$high" ] && return 0
  done
  return 1
}

# Tests run where only loopback exists, so nothing a test does can leave the
# machine. KORVANE_ISOLATED tells a script that it runs as isolated as it can.
run_isolated() {
  local script='ip link set lo up && exec "$@"'
  if [ "$(id -u)" -eq 0 ] && unshare -n true 2>/dev/null; then
    KORVANE_ISOLATED=1 unshare -n sh -c "$script" sh "$@"
  elif unshare -rn true 2>/dev/null; then
    KORVANE_ISOLATED=1 unshare -rn sh -c "$script" sh "$@"
  else
    namespace_note
    KORVANE_ISOLATED=1 "$@"
  fi
}

# result LINE: one step's outcome, for the verdict at the end of a run
# (build-and-test.sh); "pass<TAB>what" or "skip<TAB>suite<TAB>count<TAB>why".
result() {
  [ -n "${KORVANE_RESULTS:-}" ] && printf '%s\n' "$1" >> "$KORVANE_RESULTS"
  return 0
}

# suite_summary DIR LABEL: what the last CTest run in DIR passed and skipped,
# read from its log; the skipped cases counted by reason.
suite_summary() {
  local dir=$1 label=$2 log=$1/Testing/Temporary/LastTest.log
  local tests cases line
  # A disabled test is listed with an empty command.
  tests=$(grep '^Command: ' "$log" | grep -vc '^Command: ""$' || true)
  cases=$(tr -d '\r' < "$log" | awk '/^Totals: / { n += $2 + $6 } END { print n + 0 }')
  echo "$label: $tests tests passed, $cases cases in them"
  result "pass	$label ($tests tests, $cases cases)"
  # QtTest: "SKIP   : Class::function(row) why"; a script: "SKIP: why".
  while IFS=$'\t' read -r count why; do
    echo "  $count skipped: $why"
    result "skip	$label	$count	$why"
  done < <(tr -d '\r' < "$log" | sed -nE 's/^SKIP   : [^ (]+\(.*\) //p; s/^SKIP: //p' |
             sort | uniq -c | sort -rn | sed -E 's/^ *([0-9]+) /\1\t/')
}
