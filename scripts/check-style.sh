#!/usr/bin/env bash
# The style check: clang-format (.clang-format) over every tracked .cpp and .h,
# and clang-tidy (.clang-tidy) over every tracked source in the compile
# database of a built directory. Prints each finding; any one fails the run.
# Usage: scripts/check-style.sh [--tidy-only] BUILD_DIR
# BUILD_DIR must be built, not only configured: the sources include moc's output.
source "$(dirname "$0")/common.sh"

usage() {
  echo "usage: $0 [--tidy-only] BUILD_DIR" >&2
  exit 2
}
tidy_only=
dir=
for arg in "$@"; do
  case $arg in
    --tidy-only) tidy_only=1 ;;
    -*) usage ;;
    *) [ -z "$dir" ] || usage; dir=$arg ;;
  esac
done
[ -n "$dir" ] || usage
[ -f "$dir/compile_commands.json" ] || { echo "error: no $dir/compile_commands.json: build $dir first" >&2; exit 2; }
dir=$(cd "$dir" && pwd)
for tool in clang-format clang-tidy run-clang-tidy; do
  command -v "$tool" >/dev/null ||
    { echo "error: $tool not found; it comes with the Debian packages clang-format and clang-tidy" >&2; exit 1; }
done
cd "$ROOT"
failed=()

if [ -z "$tidy_only" ]; then
  start=$SECONDS
  out=$(mktemp -d)
  # Each batch writes a file of its own, so that parallel batches' findings do not interleave.
  format_rc=0
  git ls-files -z '*.cpp' '*.h' |
    xargs -0 -n 16 -P "$JOBS" sh -c 'exec clang-format --dry-run --Werror "$@" >"$(mktemp -p "$0")" 2>&1' "$out" ||
    format_rc=$?
  cat "$out"/*
  findings=$(cat "$out"/* | grep -c ': error: code should be clang-formatted' || true)
  files=$(cat "$out"/* | awk -F: '/: error: / { print $1 }' | sort -u | wc -l)
  rm -rf "$out"
  if [ "$format_rc" -eq 0 ] && [ "$findings" -eq 0 ]; then
    echo "clang-format: $(git ls-files '*.cpp' '*.h' | wc -l) files as .clang-format lays them out ($((SECONDS - start)) s)"
  else
    echo "clang-format: $findings places in $files files differ from .clang-format's layout (xargs exited with $format_rc)" >&2
    failed+=(clang-format)
  fi
fi

start=$SECONDS
# The tracked sources only: moc's files in the build directory are not ours to fix.
# run-clang-tidy takes regular expressions; each names one file.
mapfile -t sources < <(git ls-files -z '*.cpp' | python3 -c '
import json, os, re, sys
tracked = {os.path.realpath(f) for f in sys.stdin.read().split("\0") if f}
for entry in json.load(open(sys.argv[1])):
    # The name as run-clang-tidy matches it.
    name = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if os.path.realpath(name) in tracked:
        print("^" + re.escape(name) + "$")
' "$dir/compile_commands.json" | sort -u)
[ ${#sources[@]} -gt 0 ] || { echo "error: no tracked source in $dir/compile_commands.json" >&2; exit 2; }
echo "clang-tidy: ${#sources[@]} files on $JOBS jobs"
log=$(mktemp)
heartbeat_start clang-tidy
tidy_rc=0
run-clang-tidy -p "$dir" -quiet -j "$JOBS" "${sources[@]}" >"$log" 2>&1 || tidy_rc=$?
heartbeat_stop
# Without the colours, the command line of each file and clang's count of what it held back.
sed -E 's/\x1b\[[0-9;]*m//g' "$log" | grep -vE '^clang-tidy(-[0-9]+)? |^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' || true
findings=$(sed -E 's/\x1b\[[0-9;]*m//g' "$log" | grep -cE '^[^ ].*:[0-9]+:[0-9]+: (warning|error): .*\]$' || true)
rm -f "$log"
if [ "$tidy_rc" -eq 0 ] && [ "$findings" -eq 0 ]; then
  echo "clang-tidy: ${#sources[@]} files, no finding ($((SECONDS - start)) s)"
else
  echo "clang-tidy: $findings findings (run-clang-tidy exited with $tidy_rc)" >&2
  failed+=(clang-tidy)
fi

if [ ${#failed[@]} -gt 0 ]; then
  printf -v list '%s and ' "${failed[@]}"
  echo "style: ${list% and } failed" >&2
  exit 1
fi
if [ -n "$tidy_only" ]; then
  result "pass	style (clang-tidy)"
else
  result "pass	style (clang-format, clang-tidy)"
fi
