#!/usr/bin/env bash
# Prints the program's speed and memory figures by name, each a ratio of two measurements
# taken side by side in one run, so that a busy machine shifts both alike, with its target
# and the verdict: met or missed.
#   bash bench/figures.sh            (builds the release preset first)
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset release >/dev/null
cmake --build --preset release --target ran2_bench placement_bench results_bench batch_bench richnull >/dev/null
bin=build/release/bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs a benchmark program with repetitions interleaved in random order, so that a
# neighbour's load that comes and goes falls on all of its benchmarks alike; keeps the CSV.
run() {
  local out=$1
  shift
  "$@" --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true --benchmark_format=csv 2>/dev/null >"$out"
}

# One column of a kept CSV (cpu_time, in nanoseconds, or a counter's name) as
# "name median fastest" over the repetitions. Another program's load on this shared
# machine only ever adds time, so the fastest repetition is the steadier figure; both
# are printed.
column() {
  awk -F, -v want="$2" '
    BEGIN { scale["ns"] = 1; scale["us"] = 1e3; scale["ms"] = 1e6; scale["s"] = 1e9 }
    { gsub(/"/, "") }
    $1 == "name" { for (i = 1; i <= NF; i++) { if ($i == want) c = i; if ($i == "time_unit") u = i }; next }
    { name = $1; sub(/\/iterations:[0-9]+/, "", name); v = (want == "cpu_time" ? $c * scale[$u] : $c) }
    name ~ /_median$/ { sub(/_median$/, "", name); median[name] = v; next }
    name ~ /_(mean|stddev|cv)$/ { next }
    !(name in fastest) || v < fastest[name] { fastest[name] = v }
    END { for (n in median) print n, median[n], fastest[n] }' "$1"
}

run "$work/ran2.csv" "$bin/ran2_bench" --benchmark_min_time=0.5
run "$work/placement.csv" "$bin/placement_bench"
run "$work/results.csv" "$bin/results_bench"
run "$work/floor.csv" "$bin/batch_bench" --benchmark_filter='BM_Floor|BM_ForestStrategy/0'
column "$work/ran2.csv" cpu_time >"$work/ran2"
column "$work/placement.csv" ns_per_call >"$work/placement"
column "$work/placement.csv" ns_per_attempt >"$work/attempt"
column "$work/results.csv" cpu_time >"$work/results"
column "$work/floor.csv" cpu_time >"$work/floor"

# "median fastest" of a/b for benchmarks a and b of one file.
ratio() {
  awk -v a="$2" -v b="$3" '$1 == a { am = $2; af = $3 } $1 == b { bm = $2; bf = $3 }
    END { printf "%.2f %.2f", am / bm, af / bf }' "$1"
}

# Each figure with its target and verdict, judged on the fastest repetitions (the
# steadier figure on a shared machine); the median is shown beside it.
source bench/verdict.sh
judge() {
  local median fastest
  read -r median fastest <<<"$2"
  verdict "$1" "$median (fastest $fastest)" "$fastest" "$3"
}

judge ran2_speedup_over_plain "$(ratio "$work/ran2" BM_Ran2Plain BM_Ran2)" ">= 3.5"
# Per generator call, since the two streams need not be equally long.
for arg in 0 1 2; do
  judge "iteration_over_stream_$arg" "$(ratio "$work/placement" "BM_Iteration/$arg" "BM_StreamOfIteration/$arg")" "<= 1.15"
done
# Nothing grows with species x samples: a wide data set's attempt costs what a small one's does.
judge attempt_wide_over_small "$(ratio "$work/attempt" BM_Iteration/2 BM_Iteration/1)" "0.85..1.15"
judge results_row_over_iteration "$(ratio "$work/results" BM_AppendRow700 BM_PlaceOneIteration700)" "<= 0.5"
# One table of the forest shape per thread against the floor of a sampler on one pcg64
# stream written from scratch in bench/batch_bench.cpp, and against its bounded draws
# alone. At 27bb209 a table cost about the floor sampler; the targets are twice that speed.
judge forest_table_over_floor "$(ratio "$work/floor" BM_ForestStrategy/0 BM_FloorSampler)" "<= 0.55"
judge forest_table_over_draws "$(ratio "$work/floor" BM_ForestStrategy/0 BM_FloorDraws)" "<= 1.0"

# Peak memory of the real program, read while it runs.
peak() {
  local data=$1 out=$work/out.txt
  (printf '%s\n%s\n' "$data" "$out" | build/release/src/richnull >/dev/null 2>&1) &
  local pid=$!
  sleep "$2"
  local prog
  prog=$(pgrep -P "$pid" richnull || true)
  awk '/VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/${prog:-$pid}/status"
  pkill -P "$pid" richnull || true
  wait "$pid" 2>/dev/null || true
} 2>/dev/null
# 700 samples of 143 or 142 individuals, 6000 species: 100000 individuals.
awk 'BEGIN { print "samples"; print 700; for (i = 0; i < 700; i++) print (i < 600 ? 143 : 142);
             print "species"; for (s = 0; s < 6000; s++) print "sp" s, (s < 4000 ? 17 : 16) }' >"$work/wide.txt"
# 20 samples, 200 species: 8333333 individuals.
awk 'BEGIN { print "samples"; print 20; for (i = 0; i < 20; i++) print (i < 13 ? 416667 : 416666);
             print "species"; for (s = 0; s < 200; s++) print "sp" s, (s < 133 ? 41667 : 41666) }' >"$work/huge.txt"
wide=$(peak "$work/wide.txt" 5)
huge=$(peak "$work/huge.txt" 5)
verdict peak_memory_6000x700x100000 "$wide MiB" "$wide" "< 8"
verdict peak_memory_8333333 "$huge MiB" "$huge" "< 32"
