#!/usr/bin/env bash
# The web build's headless runner under node plays the fixture scripts and every shipped level's
# solution as the native binary does, and must write the same trace byte for byte.
#
#   tools/web_headless_test.sh [NATIVE_FIXBENCH] [WEB_FIXBENCH_JS]
#
# Defaults: build/headless-only/fixbench and build/web-headless/fixbench.js (cmake --preset
# web-headless && cmake --build --preset web-headless). Ends with "N passed, N failed".
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
native=${1:-$root/build/headless-only/fixbench}
web=${2:-$root/build/web-headless/fixbench.js}
for binary in "$native" "$web"; do
  [ -f "$binary" ] || { echo "web_headless_test: no $binary (build it first)" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fixtures=$root/tests/fixtures
runs=(
  "first_level|--script $fixtures/scripts/first_level.script --seconds 40"
  # The same on a store file: the vendored SQLite under node against Debian's natively. DATA is
  # a fresh folder for each side.
  "first_level_saved|--script $fixtures/scripts/first_level.script --seconds 40 --data-dir DATA"
  "pl_win|--content $fixtures --scene PL_Win --script $fixtures/scripts/pl_win.script"
  "pl_fail|--content $fixtures --scene PL_Fail --script $fixtures/scripts/pl_fail.script"
  "runner|--content $fixtures --scene Core_Runner --script $fixtures/scripts/runner.script --seed 7"
  "trace_events|--content $fixtures --scene TR_Events --script $fixtures/scripts/trace_events.script --fps 50"
)
for solution in "$root"/tests/solutions/*.script; do
  name=$(basename "$solution" .script)  # pc-1 plays --level pc:1
  runs+=("$name|--level ${name%-*}:${name##*-} --script $solution --seconds 60")
done

passed=0 failed=0
for run in "${runs[@]}"; do
  name=${run%%|*}
  read -r -a args <<<"${run#*|}"
  mkdir -p "$work/$name.native.data" "$work/$name.web.data"
  "$native" --headless "${args[@]/#DATA/$work/$name.native.data}" --trace "$work/$name.native.jsonl" \
    >"$work/$name.native.log" 2>&1
  native_status=$?
  node --no-experimental-fetch "$web" --headless "${args[@]/#DATA/$work/$name.web.data}" \
    --trace "$work/$name.web.jsonl" >"$work/$name.web.log" 2>&1
  web_status=$?
  if [ "$native_status" != "$web_status" ]; then
    echo "FAIL $name: exit status $web_status under node, $native_status native"
    tail -5 "$work/$name.web.log"
    failed=$((failed + 1))
  elif ! cmp -s "$work/$name.native.jsonl" "$work/$name.web.jsonl"; then
    echo "FAIL $name: the traces differ (native, then web):"
    diff "$work/$name.native.jsonl" "$work/$name.web.jsonl" | head -6
    failed=$((failed + 1))
  else
    echo "ok   $name: $(wc -l <"$work/$name.web.jsonl") trace lines, exit status $web_status"
    passed=$((passed + 1))
  fi
done
echo "web-headless: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
