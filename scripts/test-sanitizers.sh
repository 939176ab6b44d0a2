#!/usr/bin/env bash
# Builds the whole suite with AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer in a build directory of its own and runs every test there.
# Usage: scripts/test-sanitizers.sh [normal build dir]   (builds in <dir>-asan)
# CXX picks the compiler (default g++; clang++-14 works as well).
source "$(dirname "$0")/common.sh"

dir=${1:+$1-asan}
dir=${dir:-$ROOT/build-asan}
start=$SECONDS

cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER="${CXX:-g++}" -DKORVANE_SANITIZE=ON -DKORVANE_BENCH=OFF >/dev/null
cmake --build "$dir" --parallel "$JOBS"
built=$SECONDS

# Every finding ends the test that made it. Qt and the libraries below it are
# not instrumented; tests/lsan.supp says which of their leaks are let pass.
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export LSAN_OPTIONS=suppressions=$ROOT/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Only loopback in here, even when this script is run by hand.
# Instrumented code runs a few times slower: a wider time-out than the plain run.
run_isolated ctest --test-dir "$dir" --output-on-failure --parallel "$JOBS" --timeout 600
suite_summary "$dir" sanitizers
echo "sanitizers: build $((built - start)) s, tests $((SECONDS - built)) s, all clean"
