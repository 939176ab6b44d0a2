#!/usr/bin/env bash
# Builds Korvane and runs every test. Installs what is missing; safe to run again.
source "$(dirname "$0")/scripts/common.sh"
need_packages "${BUILD_PACKAGES[@]}" qt6-translations-l10n xvfb xauth xdotool iproute2 util-linux \
  clang-14 libclang-rt-14-dev
werror=OFF
[ "${CI:-}" = true ] && werror=ON
build "$BUILD" -DKORVANE_WERROR=$werror

run_isolated ctest --test-dir "$BUILD" --output-on-failure --parallel "$(nproc)" --timeout 300

# What the Windows program's tests need is fetched and built here, outside
# the namespace they run in; once made, it is kept in a cache.
bash "$ROOT/scripts/windows-deps.sh"

for extra in "$ROOT"/scripts/test-*.sh; do
  [ -e "$extra" ] || continue
  run_isolated bash "$extra" "$BUILD"
done
