#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang 14 in a build directory of
# their own and runs each from its seeds in fuzz/corpus/<target>/ for a
# bounded time. Any finding fails the run; its input is kept in the build
# directory. Usage: scripts/test-fuzz.sh [normal build dir]   (builds in <dir>-fuzz)
# KORVANE_FUZZ_SECONDS sets the time per target (default 60).
source "$(dirname "$0")/common.sh"

dir=${1:+$1-fuzz}
dir=${dir:-$ROOT/build-fuzz}
seconds=${KORVANE_FUZZ_SECONDS:-60}
start=$SECONDS

# Without clang a CI run must not pass as if it had fuzzed.
no_fuzzing() {
  if [ "${CI:-}" = true ]; then
    echo "error: $1; CI needs clang-14 and libclang-rt-14-dev to fuzz" >&2
    exit 1
  fi
  echo "SKIP: $1; fuzzing needs clang-14 and libclang-rt-14-dev"
  result "pass	no fuzzers ($1)"
  exit 0
}
command -v clang++-14 >/dev/null || no_fuzzing "clang++-14 not found"
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }' |
  clang++-14 -x c++ -fsanitize=fuzzer - -o /dev/null 2>/dev/null || no_fuzzing "clang++-14 cannot link libFuzzer"

cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-14 -DKORVANE_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$dir" --target fuzzers --parallel "$JOBS"
built=$SECONDS

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# All targets at once: each one's limit is wall-clock time.
declare -A pids
for seeds in "$ROOT"/fuzz/corpus/*/; do
  target=$(basename "$seeds")
  work=$dir/fuzz-run/$target
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/findings"
  # New inputs go to the first directory, so the committed seeds stay as they are.
  "$dir/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/findings/" \
    "$work/corpus" "$seeds" >"$work/log" 2>&1 &
  pids[$target]=$!
done

echo "Fuzzing ${#pids[@]} targets at once, $seconds s each"
heartbeat_start fuzzing
failed=()
for target in "${!pids[@]}"; do
  work=$dir/fuzz-run/$target
  if wait "${pids[$target]}"; then
    echo "$target: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/log" | grep -o '[0-9]*$') runs, no finding"
  else
    failed+=("$target")
    echo "$target: FINDING (log: $work/log)" >&2
    tail -n 40 "$work/log" >&2
    for f in "$work"/findings/*; do
      [ -e "$f" ] && { echo "input $f:" >&2; od -c "$f" | head -n 20 >&2 || true; }
    done
  fi
done
heartbeat_stop

echo "fuzz: build $((built - start)) s, fuzzing $((SECONDS - built)) s"
[ ${#failed[@]} -eq 0 ] || { echo "fuzz findings in: ${failed[*]}" >&2; exit 1; }
result "pass	fuzzers (${#pids[@]} targets, $seconds s each)"
