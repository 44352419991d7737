#!/usr/bin/env bash
# Prints the program's speed and memory figures by name, each a ratio of two measurements
# taken side by side in one run, so that a busy machine shifts both alike.
#   bash bench/figures.sh            (builds the release preset first)
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset release >/dev/null
cmake --build --preset release --target ran2_bench placement_bench results_bench richnull >/dev/null
bin=build/release/bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One column of a benchmark's CSV output (cpu_time, in nanoseconds, or a counter's name)
# as "name value", medians over repetitions. The repetitions of the benchmarks of one
# program run interleaved in random order, so that a neighbour's load that comes and goes
# falls on all of them alike.
medians() {
  local column=$1
  shift
  "$@" --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2>/dev/null |
    awk -F, -v want="$column" '
      BEGIN { scale["ns"] = 1; scale["us"] = 1e3; scale["ms"] = 1e6; scale["s"] = 1e9 }
      { gsub(/"/, "") }
      $1 == "name" { for (i = 1; i <= NF; i++) { if ($i == want) c = i; if ($i == "time_unit") u = i }; next }
      $1 ~ /_median$/ { sub(/_median$/, "", $1); sub(/\/iterations:[0-9]+$/, "", $1);
                        print $1, (want == "cpu_time" ? $c * scale[$u] : $c) }'
}

medians cpu_time "$bin/ran2_bench" --benchmark_min_time=0.5 >"$work/ran2"
medians ns_per_call "$bin/placement_bench" >"$work/placement"
medians ns_per_attempt "$bin/placement_bench" --benchmark_filter=BM_Iteration >"$work/attempt"
medians cpu_time "$bin/results_bench" >"$work/results"

get() { awk -v k="$2" '$1 == k { print $2 }' "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "ran2_speedup_over_plain        $(ratio "$(get "$work/ran2" BM_Ran2Plain)" "$(get "$work/ran2" BM_Ran2)")  (target >= 3.5)"

# Per generator call, since the two streams need not be equally long.
for arg in 0 1 2; do
  echo "iteration_over_stream_$arg        $(ratio "$(get "$work/placement" "BM_Iteration/$arg")" "$(get "$work/placement" "BM_StreamOfIteration/$arg")")  (target <= 1.15)"
done
echo "attempt_wide_over_small        $(ratio "$(get "$work/attempt" BM_Iteration/2)" "$(get "$work/attempt" BM_Iteration/1)")  (want about 1: nothing grows with species x samples)"
echo "results_row_over_iteration     $(ratio "$(get "$work/results" BM_AppendRow700)" "$(get "$work/results" BM_PlaceOneIteration700)")  (want well under 1)"

# Peak memory of the real program, read while it runs.
peak() {
  local data=$1 out=$work/out.txt
  (printf '%s\n%s\n' "$data" "$out" | build/release/src/richnull >/dev/null 2>&1) &
  local pid=$!
  sleep "$2"
  local prog
  prog=$(pgrep -P "$pid" richnull || true)
  awk '/VmHWM/ { printf "%.1f MiB", $2 / 1024 }' "/proc/${prog:-$pid}/status"
  pkill -P "$pid" richnull || true
  wait "$pid" 2>/dev/null || true
} 2>/dev/null
# 700 samples of 143 or 142 individuals, 6000 species: 100000 individuals.
awk 'BEGIN { print "samples"; print 700; for (i = 0; i < 700; i++) print (i < 600 ? 143 : 142);
             print "species"; for (s = 0; s < 6000; s++) print "sp" s, (s < 4000 ? 17 : 16) }' >"$work/wide.txt"
# 20 samples, 200 species: 8333333 individuals.
awk 'BEGIN { print "samples"; print 20; for (i = 0; i < 20; i++) print (i < 13 ? 416667 : 416666);
             print "species"; for (s = 0; s < 200; s++) print "sp" s, (s < 133 ? 41667 : 41666) }' >"$work/huge.txt"
echo "peak_memory_6000x700x100000    $(peak "$work/wide.txt" 5)  (target < 8 MiB)"
echo "peak_memory_8333333            $(peak "$work/huge.txt" 5)  (target < 32 MiB)"
