#!/usr/bin/env bash
# Runs every fuzz target for a bounded time from its committed seeds; fails
# on any crash, sanitizer report, hang (-timeout) or leak. Usage:
#   fuzz/run.sh BUILD_DIR [SECONDS_PER_TARGET]
# Inputs that fail are kept in BUILD_DIR/fuzz-artifacts.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?build directory}" && pwd)"
seconds="${2:-60}"
artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
failed=()
total=0
for target in protocol fen gamefile learnfile; do
  work="$(mktemp -d)"
  mkdir "$work/corpus"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -detect_leaks=1 -print_final_stats=1
           -artifact_prefix="$artifacts/$target-")
  [ -f "$root/fuzz/$target.dict" ] && options+=(-dict="$root/fuzz/$target.dict")
  # The targets make their scratch directories under TMPDIR.
  (cd "$work" && TMPDIR="$work" "$build/fuzz/fuzz_$target" "${options[@]}" "$work/corpus" "$root/fuzz/corpus/$target") \
    >"$work/log" 2>&1
  status=$?
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -1)"
  total=$((total + ${runs:-0}))
  if [ "$status" -ne 0 ]; then
    failed+=("$target")
    tail -60 "$work/log"
  fi
  echo "fuzz_$target: ${runs:-0} runs in ${seconds} s, exit status $status"
  rm -rf "$work"
done
echo "fuzzing: $total runs in total"
if [ "${#failed[@]}" -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]} (inputs in $artifacts)"
  exit 1
fi
