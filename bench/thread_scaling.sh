#!/usr/bin/env bash
# CPU time of richnull-batch's fast method at -j 1, 2, 4 and 8 on the forest census
# (vegan's BCI in its 5 habitat groups, 20000 placements) and on a deep table of the shape
# of a 16S survey (26 samples, 19216 taxa, 28 million reads, bench/scale_table.py; 256
# placements). The work is the same at every thread count, so the CPU time (user +
# system) should stay flat: each figure is the median over rounds of CPU(-j N) / CPU(-j 1),
# the rounds interleaving the thread counts so that a neighbour's load falls on all alike.
# It runs 8 threads: run it when the machine is quiet; it prints the load it saw.
#   bash bench/thread_scaling.sh [ROUNDS]     (default 5; needs R with vegan)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
cmake --preset release >/dev/null
cmake --build --preset release --target richnull-batch >/dev/null
batch=$PWD/build/release/src/batch/richnull-batch
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

Rscript --vanilla - "$work" <<'EOF' >/dev/null
suppressPackageStartupMessages(library(vegan))
data(BCI, BCI.env)
habitat <- as.character(BCI.env$Habitat)
m <- as.matrix(BCI)[order(habitat), ]
writeLines(as.character(c("samples", nrow(m), rowSums(m), "groups", length(table(habitat)),
                          as.vector(table(habitat)), "species", paste(colnames(m), colSums(m)))),
           file.path(commandArgs(TRUE)[1], "forest.txt"))
EOF
/usr/bin/python3 bench/scale_table.py 26 19216 28216678 20261217 "$work/deep.txt"

# CPU seconds (user + system) and wall seconds of one run.
cpu_and_wall() {
  local TIMEFORMAT='%U %S %R'
  { time "$@" >/dev/null 2>"$work/err"; } 2>&1 | awk '{ printf "%.4f %.4f\n", $1 + $2, $3 }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

source bench/verdict.sh
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-14s %3s %12s %12s %16s\n' case "-j" "cpu (s)" "wall (s)" "cpu / cpu(-j 1)"
# case: name, data file, placements.
scale() {
  local name=$1 data=$2 n=$3 threads
  for threads in 1 2 4 8; do : >"$work/cpu-$threads"; : >"$work/wall-$threads"; : >"$work/ratio-$threads"; done
  for ((r = 0; r < rounds; r++)); do
    local one=""
    for threads in 1 2 4 8; do
      read -r cpu wall < <(cpu_and_wall "$batch" -q -n "$n" -s 1 -j "$threads" "$data" "$work/out-$threads.txt")
      echo "$cpu" >>"$work/cpu-$threads"
      echo "$wall" >>"$work/wall-$threads"
      [ "$threads" = 1 ] && one=$cpu
      awk -v a="$cpu" -v b="$one" 'BEGIN { print a / b }' >>"$work/ratio-$threads"
    done
  done
  # The same results at every thread count, or the figure means nothing.
  for threads in 2 4 8; do cmp -s "$work/out-1.txt" "$work/out-$threads.txt" || echo "$name: -j $threads differs"; done
  for threads in 1 2 4 8; do
    printf '%-14s %3s %12s %12s %16s\n' "$name" "$threads" "$(median <"$work/cpu-$threads")" \
      "$(median <"$work/wall-$threads")" "$(median <"$work/ratio-$threads")"
  done
  verdict "${name}_cpu_8_over_1" "$(median <"$work/ratio-8")" "$(median <"$work/ratio-8")" "<= 1.15"
}
scale forest "$work/forest.txt" 20000
scale deep "$work/deep.txt" 256
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
