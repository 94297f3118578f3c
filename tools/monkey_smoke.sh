#!/usr/bin/env bash
# Monkey runs of the shipped scenes: three seeds of 10,000 random steps in the menu scene and in the
# game scene (entered in the first PC level, as the level select would). A failing seed prints its
# message and the script that replays it, and the smoke run fails.
#   tools/monkey_smoke.sh [BINARY]     (default: build/debug/fixbench)
set -euo pipefail
cd "$(dirname "$0")/.."
binary=${1:-build/debug/fixbench}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
runs=()
for seed in 1 2 3; do
  for start in "--scene MainMenu" "--level pc:1"; do
    name="seed $seed, $start"
    log="$out/${#runs[@]}.log"
    # The failing script goes to the working folder, where it outlives this run.
    # shellcheck disable=SC2086
    "$binary" --headless $start --monkey "$seed" --events 10000 \
      --failure-script "monkey-$seed-${start##* }.script" >"$log" 2>&1 &
    runs+=("$!|$name|$log")
  done
done
failed=0
for run in "${runs[@]}"; do
  IFS='|' read -r pid name log <<<"$run"
  if wait "$pid"; then
    echo "$name: $(grep '^monkey:' "$log")"
  else
    echo "monkey run failed ($name):"
    grep -E '^(monkey|ENGINE):' "$log" || tail -n 20 "$log"
    failed=1
  fi
done
exit "$failed"
