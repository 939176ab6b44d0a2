#!/usr/bin/env bash
# Builds Korvane and runs its tests: the suite, the style check, the suite
# again under the sanitizers, and the fuzzers; with --windows also the
# Windows program's suite under Wine and its download. Installs what is
# missing; safe to run again. The last line says what passed.
source "$(dirname "$0")/scripts/common.sh"

windows=
for arg in "$@"; do
  case $arg in
    --windows) windows=1 ;;
    *) echo "usage: $0 [--windows]" >&2; exit 2 ;;
  esac
done
export KORVANE_RERUN="$0${windows:+ --windows}"

packages=("${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}")
[ -n "$windows" ] && packages+=("${WIN_PACKAGES[@]}")
need_packages "${packages[@]}"

KORVANE_RESULTS=$(mktemp)
export KORVANE_RESULTS
step=
verdict() {
  local rc=$? passed skipped
  heartbeat_stop
  passed=$(awk -F'\t' '$1 == "pass" { printf "%s%s", (n++ ? ", " : ""), $2 }' "$KORVANE_RESULTS")
  skipped=$(awk -F'\t' '$1 == "skip" { n[$2] += $3; if (!($2 in n0)) { order[++k] = $2; n0[$2] } }
    END { for (i = 1; i <= k; i++) printf "%s%s %d", (i > 1 ? ", " : ""), order[i], n[order[i]] }' "$KORVANE_RESULTS")
  if [ -n "$skipped" ]; then
    if [ -n "${KORVANE_NO_NAMESPACE:-}" ]; then
      skipped="; cases skipped: $skipped, since no network namespace can be made ($KORVANE_NO_NAMESPACE)"
    else
      skipped="; cases skipped: $skipped (reasons above)"
    fi
  fi
  rm -f "$KORVANE_RESULTS"
  if [ "$rc" -eq 0 ]; then
    echo "PASS: $passed$skipped"
  else
    echo "FAIL: $step${passed:+ (passed before it: $passed)}"
  fi
  exit "$rc"
}
trap verdict EXIT

namespace_note
werror=OFF
[ "${CI:-}" = true ] && werror=ON

step="Linux suite"
build "$BUILD" -DKORVANE_WERROR=$werror
run_isolated ctest --test-dir "$BUILD" --output-on-failure --parallel "$JOBS" --timeout 300
suite_summary "$BUILD" "Linux suite"

step="style (clang-format, clang-tidy)"
bash "$ROOT/scripts/check-style.sh" "$BUILD"

step=sanitizers
bash "$ROOT/scripts/test-sanitizers.sh" "$BUILD"

step=fuzzers
run_isolated bash "$ROOT/scripts/test-fuzz.sh" "$BUILD"

if [ -n "$windows" ]; then
  step="Windows dependencies"
  # Fetched and built here, outside the namespace the tests run in; kept in a cache.
  bash "$ROOT/scripts/windows-deps.sh"
  step="Windows suite"
  run_isolated bash "$ROOT/scripts/test-windows.sh"
fi
