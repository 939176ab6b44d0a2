# Shared by the two set-up commands: installs what is missing, configures and builds.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${KORVANE_BUILD_DIR:-$ROOT/build}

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
need_packages() {
  local missing=()
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null; then
    {
      echo "error: missing packages: ${missing[*]}"
      echo "Installing them needs root, and there is no sudo. As root, run:"
      echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}"
      echo "then run $0 again as yourself."
    } >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

BUILD_PACKAGES=(build-essential cmake ninja-build pkg-config qt6-base-dev libcurl4-openssl-dev)

# build DIR [cmake options] [-- targets]: configures and builds everything, or the targets given.
build() {
  local dir=$1; shift
  local options=() targets=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do options+=("$1"); shift; done
  [ $# -gt 0 ] && shift && targets=(--target "$@")
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
  cmake --build "$dir" --parallel "${targets[@]}"
}

# Tests run where only loopback exists, so nothing a test does can leave the machine.
run_isolated() {
  local script='ip link set lo up && exec "$@"'
  if [ "$(id -u)" -eq 0 ] && unshare -n true 2>/dev/null; then
    unshare -n sh -c "$script" sh "$@"
  elif unshare -rn true 2>/dev/null; then
    unshare -rn sh -c "$script" sh "$@"
  else
    echo "note: no network namespace could be made; running tests on this host's network" >&2
    "$@"
  fi
}
