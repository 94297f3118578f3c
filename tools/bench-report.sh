#!/usr/bin/env bash
# Builds the release preset and the references (a minimal SDL2 + OpenGL program, a raw
# write + fsync, a plain virtual-call loop), runs the benchmarks and the whole-process runs side
# by side, and prints one table: figure, measured, reference, ratio, goal.
#
#   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" tools/bench-report.sh
#
# Without a display the window rows say so. RUNS (default 5) sets the whole-process runs, CPUS
# (default 0,1) the processors the benchmarks are pinned to, JOBS the build's parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-5}
cpus=${CPUS:-0,1}
cmake --preset release >/dev/null
cmake --build --preset release -j"${JOBS:-4}" >/dev/null
bin=build/release
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --- Benchmarks, as "name key value" lines (times in nanoseconds as real_ns).
pin=()
if command -v taskset >/dev/null && taskset -c "$cpus" true 2>/dev/null; then pin=(taskset -c "$cpus"); fi
"${pin[@]}" "$bin/fixbench_bench" --benchmark_format=json \
  --benchmark_filter='^(DesktopFrame/scene_and_ui|DesktopPacing/level|FrameStepWith1000UpdatingObjects|PlainLoopOf1000VirtualCalls|SceneLoad/.*|SceneUnload/.*|TriggerContacts/100|LevelPlay/.*|StoreWrite.*|BM_StoreFileWriteFsync.*|BM_StoreSqliteSetInt.*)$' \
  >"$work/bench.json" 2>"$work/bench.err" || { cat "$work/bench.err" >&2; exit 1; }
awk '
  /"name":/ { match($0, /"name": "[^"]*"/); name = substr($0, RSTART + 9, RLENGTH - 10); gsub(/\/(real_time|iterations:[0-9]+)/, "", name); next }
  /"time_unit":/ { unit = $2; gsub(/[",]/, "", unit); scale = unit == "ns" ? 1 : unit == "us" ? 1e3 : unit == "ms" ? 1e6 : 1e9;
                   print name, "real_ns", real * scale; next }
  /"real_time":/ { real = $2; sub(/,$/, "", real); next }
  /"error_message":/ { print name, "error", 1; next }
  /^ *"[a-z_0-9]+": -?[0-9.e+-]+,?$/ { key = $1; gsub(/[":]/, "", key); v = $2; sub(/,$/, "", v); print name, key, v }
' "$work/bench.json" >"$work/bench.txt"

# The value of KEY for benchmark NAME, or "" when it did not run (skipped, or not built).
value() { awk -v n="$1" -v k="$2" '$1 == n && $2 == k { print $3; exit }' "$work/bench.txt"; }
skipped() { [ -z "$(value "$1" real_ns)" ] || [ -n "$(value "$1" error)" ]; }
calc() { awk "BEGIN { printf \"$1\", $2 }"; }

rows=()
row() { rows+=("$1|$2|$3|$4|$5"); }

# --- The window: one frame of the bench scene, the pacing in a level, allocations.
if skipped DesktopFrame/scene_and_ui; then
  row "desktop frame p99, bench scene (ms)" "skipped: no display" "" "" "<= 16.7"
  row "heap allocations per desktop frame" "skipped: no display" "" "" "0"
else
  row "desktop frame p99, bench scene (ms)" "$(calc %.1f "$(value DesktopFrame/scene_and_ui p99_ms)")" "" "" "<= 16.7"
  row "heap allocations per desktop frame" "$(calc %.1f "$(value DesktopFrame/scene_and_ui allocs_per_frame)")" "" "" "0"
fi
if skipped DesktopPacing/level; then
  row "frame interval p99 in a level (ms)" "skipped: no display" "" "" "<= 17.5"
else
  row "frame interval p99 in a level (ms)" "$(calc %.1f "$(value DesktopPacing/level interval_p99_ms)")" "" "" "<= 17.5"
fi

# --- The engine against plain loops.
step=$(value FrameStepWith1000UpdatingObjects real_ns)
plain=$(value PlainLoopOf1000VirtualCalls real_ns)
row "frame step, 1000 updating objects (us)" "$(calc %.2f "$step / 1e3")" "$(calc %.2f "$plain / 1e3") virtual-call loop" \
  "$(calc %.2fx "$step / $plain")" "-"
load1k=$(value SceneLoad/1000 real_ns)
load10k=$(value SceneLoad/10000 real_ns)
row "scene load, 10k objects (ms)" "$(calc %.1f "$load10k / 1e6")" "$(calc %.2f "$load1k / 1e6") at 1k" \
  "$(calc %.1fx "$load10k / $load1k")" "<= 12x"
unload10k=$(value SceneUnload/10000 real_ns)
row "scene unload, 10k objects (ms)" "$(calc %.1f "$unload10k / 1e6")" "$(calc %.1f "$load10k / 1e6") its load" \
  "$(calc %.2fx "$unload10k / $load10k")" "-"
unload100k=$(value SceneUnload/100000 real_ns)
[ -n "$unload100k" ] && row "scene unload, 100k objects (ms)" "$(calc %.0f "$unload100k / 1e6")" "" "" "<= 1000"
row "trigger contacts, 100 touching (us)" "$(calc %.1f "$(value TriggerContacts/100 real_ns) / 1e3")" "" "" "<= 100"

# --- The store against a raw write + fsync.
fsync=$(value BM_StoreFileWriteFsync real_ns)
# Frames of five writes while every fsync stalls 50 ms: on a writer thread against on the caller.
blocked=$(value StoreWrite/thread:1/stall_ms:50/frames:300 frame_blocked_us)
inline=$(value StoreWrite/thread:0/stall_ms:50/frames:4 frame_blocked_us)
row "store write: longest frame wait, fsync stalling (us)" "$(calc %.1f "$blocked")" \
  "$(calc %.0f "$inline") on the caller; $(calc %.1f "$fsync / 1e3") write+fsync" \
  "$(calc %.4fx "$blocked / $inline")" "frame never waits on fsync"

# --- Whole levels headless: game seconds over wall seconds, the slowest level.
# A level's frames counter adds up all its iterations; each frame is 1/60 s of game time.
speed=$(awk '$1 ~ /^LevelPlay\// { v[$1, $2] = $3; levels[$1] = 1 }
  END { min = -1; for (n in levels) { s = (v[n, "frames"] / v[n, "iterations"] / 60) / (v[n, "real_ns"] / 1e9)
        if (min < 0 || s < min) min = s } printf "%.0f", min }' "$work/bench.txt")
row "headless speed, slowest level (x real time)" "$speed" "" "" ">= 10000"

# --- Whole processes: the headless start-up, the window's cold start and its memory.
headless=( "$bin/fixbench" --headless --level pc:1 --script tests/solutions/pc-1.script --seconds 40 --data-dir "$work/headless" )
read -r _ headlessMs _ headlessMib _ _ < <("$bin/fixbench_run_stats" "$runs" "${headless[@]}")
row "headless run, pc:1 to 40 s (ms)" "$headlessMs" "" "" "-"
row "headless peak memory (MiB)" "$headlessMib" "" "" "-"
mapped=$(env -u LD_PRELOAD LD_DEBUG=libs "${headless[@]}" 2>&1 | { grep -oE 'calling init: [^ ]*(SDL2|X11|xcb|wayland|asound|pulse|epoxy|libGL)[^ ]*' || true; } | sort -u | wc -l)
row "window and sound libraries a headless run maps" "$mapped" "" "" "0"
if [ -n "${DISPLAY:-}" ] && [ -x "$bin/fixbench_minimal_sdl_gl" ] && "$bin/fixbench_minimal_sdl_gl" 2>/dev/null; then
  read -r _ minimalMs _ minimalMib _ _ < <("$bin/fixbench_run_stats" "$runs" "$bin/fixbench_minimal_sdl_gl")
  read -r _ gameMs _ gameMib _ _ < <("$bin/fixbench_run_stats" "$runs" "$bin/fixbench" --mute --seconds 0 --data-dir "$work/window")
  row "desktop cold start to first present (ms)" "$gameMs" "$minimalMs minimal SDL2+GL" "$(calc %.2fx "$gameMs / $minimalMs")" "<= 1.5x"
  row "desktop peak memory (MiB)" "$gameMib" "$minimalMib minimal SDL2+GL" "$(calc %.2fx "$gameMib / $minimalMib")" "<= 100 MB"
else
  row "desktop cold start to first present (ms)" "skipped: no display" "" "" "<= 1.5x"
  row "desktop peak memory (MiB)" "skipped: no display" "" "" "<= 100 MB"
fi

printf '%s\n' "${rows[@]}" | awk -F'|' '
  BEGIN { h[1] = "figure"; h[2] = "measured"; h[3] = "reference"; h[4] = "ratio"; h[5] = "goal" }
  { n++; for (i = 1; i <= 5; i++) { c[n, i] = $i; if (length($i) > w[i]) w[i] = length($i) } }
  END { for (i = 1; i <= 5; i++) if (length(h[i]) > w[i]) w[i] = length(h[i])
        for (i = 1; i <= 5; i++) printf "%-*s  ", w[i], h[i]; print ""
        for (i = 1; i <= 5; i++) { s = ""; for (j = 0; j < w[i]; j++) s = s "-"; printf "%s  ", s } print ""
        for (r = 1; r <= n; r++) { for (i = 1; i <= 5; i++) printf "%-*s  ", w[i], c[r, i]; print "" } }'
