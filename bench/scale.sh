#!/usr/bin/env bash
# How richnull-batch's sequential strategy scales on microbiome-sized tables: a table of
# 2000 samples x 50000 taxa x 10^8 reads with log-normal abundances, then the same with
# the reads, the samples and the taxa each multiplied by 4. For each table it measures
#  - the peak memory of richnull-batch placing it (/usr/bin/time), with a memory budget
#    below the permutation's need so that the sequential strategy runs, against the peak
#    memory of richnull-batch having only read it (the classic method refuses the table
#    right after reading it);
#  - the time of one placement against the time of as many hypergeometric variates as
#    the placement handles units, the sum over taxa of min(abundance, samples), side by
#    side in one run of bench/sparse_bench.
# Prints the figures as a table and draws them into an SVG plot.
#   bash bench/scale.sh [PLOT.svg]      (default: scale.svg; builds the release preset)
set -euo pipefail
cd "$(dirname "$0")/.."
plot=${1:-scale.svg}

cmake --preset release >/dev/null
cmake --build --preset release --target richnull-batch sparse_bench >/dev/null
batch=build/release/src/batch/richnull-batch
bench=build/release/bench/sparse_bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rounds=3
placements=2
budget=100M  # below the permutation's 2 bytes per read of every table here
figures=$work/figures.tsv
printf 'table\tsamples\ttaxa\treads\tunits\ttable_kib\tpeak_kib\tplacement_s\tvariates_s\tpermutation_s\tchosen\n' >"$figures"

# The peak resident memory of a command, in KiB, whatever its exit status.
peak_kib() {
  /usr/bin/time -f '%M' -o "$work/time" "$@" >/dev/null 2>&1 || true
  tail -1 "$work/time"
}

measure() {
  local name=$1 samples=$2 taxa=$3 reads=$4
  local data=$work/$name.txt
  python3 bench/scale_table.py "$samples" "$taxa" "$reads" 20261216 "$data"
  local table peak
  table=$(peak_kib "$batch" -q -m classic -s -1 "$data" /dev/null)
  peak=$(peak_kib "$batch" -q -n "$placements" -s 1 -j 1 --memory "$budget" "$data" /dev/null)
  "$bench" "$data" "$rounds" >"$work/$name.out"
  value() { awk -v k="$1" '$1 == k { print $2 }' "$work/$name.out"; }
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$name" "$samples" "$taxa" "$reads" "$(value units)" \
    "$table" "$peak" "$(value placement_fastest)" "$(value variates_fastest)" "$(value permutation_fastest)" \
    "$(value chosen)" >>"$figures"
  rm -f "$data"
}

measure base 2000 50000 100000000
measure reads_x4 2000 50000 400000000
measure samples_x4 8000 50000 100000000
measure taxa_x4 2000 200000 100000000

python3 bench/scale_plot.py "$figures" "$plot"
