#!/usr/bin/env bash
# CPU per placement on deep tables, an earlier revision's richnull-batch against the work
# tree's, side by side: both built in Release with the same compiler, then run
# interleaved (A B A B ...) on phyloseq's GlobalPatterns (26 samples, 18988 taxa present,
# 28216678 reads, exported by bench/export_tables.R from Debian's r-bioc-phyloseq) and on
# the synthetic table of its shape from bench/scale_table.py. A run's CPU time (user +
# system) at PLACEMENTS + 8 placements less that at 8, over PLACEMENTS, is the CPU per
# placement without reading the table and starting up. Prints the medians of both builds
# in milliseconds, and the median and range of REV / work tree over the pairs: above 1 the
# work tree is faster.
#   bash bench/deep_placement.sh REV [PAIRS [PLACEMENTS]]   (default 5 pairs, 64 placements)
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "usage: bash bench/deep_placement.sh REV [PAIRS [PLACEMENTS]]" >&2; exit 2; }
pairs=${2:-5}
placements=${3:-64}
source bench/revision_builds.sh
build_revision_and_work_tree "$1"

# Plain data files, which every revision reads.
Rscript bench/export_tables.R "$work/tables" >/dev/null
"$new" --format sites-rows --write-data "$work/globalpatterns.txt" "$work/tables/globalpatterns.csv" >/dev/null 2>&1
/usr/bin/python3 bench/scale_table.py 26 19216 28216678 20261217 "$work/deep.txt"

cpu() {
  local TIMEFORMAT='%U %S'
  { time "$@" >/dev/null 2>"$work/err"; } 2>&1 | awk '{ printf "%.4f\n", $1 + $2 }'
}
# Milliseconds of CPU per placement of one build on one data file.
per_placement() {
  local long short
  long=$(cpu "$1" -q -n $((placements + 8)) -s 1 -j 1 "$2" "$work/out.txt")
  short=$(cpu "$1" -q -n 8 -s 1 -j 1 "$2" "$work/out.txt")
  awk -v l="$long" -v s="$short" -v n="$placements" 'BEGIN { printf "%.3f\n", (l - s) / n * 1000 }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf '%-28s %12s %12s %8s %14s\n' "case, ms per placement" "$rev" work ratio range
for name in globalpatterns deep; do
  data="$work/$name.txt"
  : >"$work/a"
  : >"$work/b"
  : >"$work/r"
  for ((i = 0; i < pairs; i++)); do
    a=$(per_placement "$old" "$data")
    b=$(per_placement "$new" "$data")
    echo "$a" >>"$work/a"
    echo "$b" >>"$work/b"
    awk -v a="$a" -v b="$b" 'BEGIN { print a / b }' >>"$work/r"
  done
  printf '%-28s %12s %12s %8.2f %14s\n' "$name, -j 1" "$(median <"$work/a")" "$(median <"$work/b")" \
    "$(median <"$work/r")" "$(sort -g "$work/r" | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.2f..%.2f", lo, hi }')"
done
