#!/usr/bin/env bash
# Builds Korvane and runs every test. Installs what is missing; safe to run again.
source "$(dirname "$0")/scripts/common.sh"
need_packages "${BUILD_PACKAGES[@]}" xvfb xauth xdotool iproute2 util-linux \
  clang-14 libclang-rt-14-dev
werror=OFF
[ "${CI:-}" = true ] && werror=ON
build "$BUILD" -DKORVANE_WERROR=$werror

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

run_isolated ctest --test-dir "$BUILD" --output-on-failure --parallel "$(nproc)" --timeout 300

for extra in "$ROOT"/scripts/test-*.sh; do
  [ -e "$extra" ] || continue
  run_isolated bash "$extra" "$BUILD"
done
