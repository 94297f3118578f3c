#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzz target at once for SECONDS (default 60), each from its
# seed corpus in tests/fuzz/corpus/<target>/. Prints each target's runs, coverage and speed; fails
# naming the input when a target finds a fault. Once the fault is fixed, that input goes into
# tests/fuzz/regressions/<target>/, which the test suite replays.
#
#   tools/fuzz_smoke.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
targets=(scene settings script cmdline)

tools/setup.sh --fuzz
log=$(mktemp)
if ! { cmake --preset fuzz && cmake --build --preset fuzz -j"$(nproc)"; } >"$log" 2>&1; then
  cat "$log"
  echo "fuzz_smoke: the fuzz build failed"
  exit 1
fi

# What the fuzzers add to the corpus and what they find stays in the build folder, for a look.
out=build/fuzz/smoke
rm -rf "$out"
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$out/$target/corpus" "$out/$target/findings"
  # -timeout: an input that takes this long is a finding too (a hang or a runaway loop).
  build/fuzz/fuzz_$target -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$out/$target/findings/" "$out/$target/corpus" "tests/fuzz/corpus/$target" \
    >"$out/$target/log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  last=$(grep -E '^#[0-9]+' "$out/$target/log" | tail -1 || true)
  runs=$(grep -oE '^stat::number_of_executed_units: [0-9]+' "$out/$target/log" | grep -oE '[0-9]+$' || echo "?")
  echo "fuzz_$target: $runs runs, cov:${last#*cov:}"
  findings=$(find "$out/$target/findings" -type f | sort)
  if [ "$status" -ne 0 ] || [ -n "$findings" ]; then
    failed=1
    grep -E 'ERROR|runtime error|check failed|SUMMARY' "$out/$target/log" | head -5 || true
    echo "fuzz_$target found a fault (status $status); the input: ${findings:-none written, see $out/$target/log}"
  fi
done
[ "$failed" -eq 0 ] || exit 1
echo "fuzz_smoke: ${#targets[@]} targets, ${seconds} s each, no faults"
