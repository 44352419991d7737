#!/usr/bin/env bash
# The speed and memory of richnull-batch's table reader on a large community table:
# 10000 samples by 50000 species, 2 % of the cells non-zero, as R's write.csv writes it
# (about 1 GB). The table is made in a temporary folder, removed at the end, never kept.
# Its reading is timed side by side with what any reader of the same bytes must do at
# least: wc -l, and a plain loop that parses every number. The figure is
#   reader / (wc -l + number loop)       which the reader keeps at most 2
# in CPU time (user + system) and in wall time, medians of the runs, interleaved so that
# a neighbour's load falls on all three alike. Memory: the reader's peak resident size
# per non-zero cell, beside what one byte per cell of the whole table would take.
#   bash bench/tables.sh [runs]     (builds the release preset first; default 3 runs)
#   SAMPLES=2000 SPECIES=5000 bash bench/tables.sh    (a smaller table)
#
# With "formats": richnull-batch reading phyloseq's GlobalPatterns (26 samples, 18988
# taxa with reads, 104578 non-zero cells, 28 million reads; exported by
# bench/export_tables.R from Debian's r-bioc-phyloseq) and a random table of its size made
# by bench/table_formats.py, each as a sites-rows CSV, a gzip-compressed CSV and BIOM 2.1
# (HDF5), side by side, run after run:
#   BIOM / CSV    at most 1.5 in wall and cpu time;   gzip CSV / CSV    at most 2
# Memory: the peak resident size, less that of reading a one-cell table in the same form
# (the program itself, with the HDF5 library for BIOM), in 16-byte cells (the form the
# program holds a table's non-zero cells in):   at most 2 of them per non-zero cell.
#   bash bench/tables.sh formats [runs]
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = formats ]; then
  runs=${2:-5}
  cmake --preset release >/dev/null
  cmake --build --preset release --target richnull-batch >/dev/null
  batch=build/release/src/batch/richnull-batch
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  Rscript bench/export_tables.R "$work/export" >/dev/null
  read -r gp_cells gp_reads gp_names < <(/usr/bin/python3 bench/table_formats.py "$work" gp --csv "$work/export/globalpatterns.csv")
  read -r sy_cells sy_reads sy_names < <(/usr/bin/python3 bench/table_formats.py "$work" synthetic 26 19216 28000000 12)
  echo "gp:        GlobalPatterns, $gp_cells non-zero cells, $gp_reads reads, $gp_names bytes of names"
  echo "synthetic: a random table of its size, $sy_cells non-zero cells, $sy_reads reads, $sy_names bytes of names"
  # "wall cpu peak_kb" of reading a table into a plain data file, nothing placed. The
  # times to the microsecond (a run takes some 40 ms, and /usr/bin/time counts in 10 ms);
  # the peak from /usr/bin/time, whose child starts small (a child of Python would count
  # Python's pages).
  measure() {
    /usr/bin/python3 -c '
import resource, subprocess, sys, time
start = time.perf_counter()
subprocess.run(sys.argv[2:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
wall = time.perf_counter() - start
used = resource.getrusage(resource.RUSAGE_CHILDREN)
with open(sys.argv[1]) as peak:
    print(f"{wall:.4f} {used.ru_utime + used.ru_stime:.4f} {peak.read().split()[-1]}")' \
      "$work/peak" /usr/bin/time -f %M -o "$work/peak" "$batch" -q "$@" --write-data "$work/out.txt"
  }
  mkdir "$work/times"
  forms=(csv gz biom)
  read_form() {
    case $2 in
      csv) measure --format sites-rows "$work/$1.csv" ;;
      gz) measure --format sites-rows "$work/$1.csv.gz" ;;
      biom) measure "$work/$1.biom" ;;
    esac
  }
  for ((i = 0; i < runs; i++)); do
    for table in gp synthetic tiny; do
      for form in "${forms[@]}"; do read_form "$table" "$form" >>"$work/times/$table.$form"; done
    done
  done
  median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
  for table in gp synthetic; do
    cells_var=${table:0:2}_cells
    cells=${!cells_var}
    for form in "${forms[@]}"; do
      peak=$(cut -d' ' -f3 "$work/times/$table.$form" | median)
      base=$(cut -d' ' -f3 "$work/times/tiny.$form" | median)
      printf '%-9s %-4s wall %6.3f s   cpu %6.3f s   peak %6d kB, %6d kB above a one-cell table: %5.1f bytes, %4.2f cells of 16 bytes per non-zero cell\n' \
        "$table" "$form" "$(cut -d' ' -f1 "$work/times/$table.$form" | median)" "$(cut -d' ' -f2 "$work/times/$table.$form" | median)" \
        "$peak" "$((peak - base))" "$(awk -v p="$peak" -v b="$base" -v c="$cells" 'BEGIN { print (p - b) * 1024 / c }')" \
        "$(awk -v p="$peak" -v b="$base" -v c="$cells" 'BEGIN { print (p - b) * 1024 / c / 16 }')"
    done
    for form in biom gz; do
      paste -d' ' "$work/times/$table.csv" "$work/times/$table.$form" | awk '{ print $4 / $1, $5 / $2 }' >"$work/ratio"
      printf '%-9s %s / csv: wall time %.2f, cpu time %.2f (medians of %d runs)\n' "$table" "$form" \
        "$(cut -d' ' -f1 "$work/ratio" | median)" "$(cut -d' ' -f2 "$work/ratio" | median)" "$runs"
    done
  done
  exit 0
fi

runs=${1:-3}
samples=${SAMPLES:-10000}
species=${SPECIES:-50000}
percent=${PERCENT:-2}
cmake --preset release >/dev/null
cmake --build --preset release --target table_read >/dev/null
tool=build/release/bench/table_read
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
table=$work/table.csv

echo "making a $samples x $species table with $percent % non-zero cells in $work"
"$tool" make "$table" "$samples" "$species" "$percent"
echo "table: $(stat -c %s "$table") bytes"
wc -l "$table" >/dev/null # into the page cache, for every measurement alike

# "wall cpu" seconds of a command, from bash's time.
measure() {
  local TIMEFORMAT='%R %U %S'
  { time "$@" >"$work/last" 2>&1; } 2>&1 | awk '{ printf "%s %.3f\n", $1, $2 + $3 }'
}

for ((i = 0; i < runs; i++)); do
  measure wc -l "$table" >>"$work/wc"
  measure "$tool" parse "$table" >>"$work/parse"
  measure "$tool" read "$table" >>"$work/read"
  cp "$work/last" "$work/read.out"
done

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for what in wc parse read; do
  printf '%-6s wall %6.3f s   cpu %6.3f s\n' "$what" \
    "$(cut -d' ' -f1 "$work/$what" | median)" "$(cut -d' ' -f2 "$work/$what" | median)"
done
# The ratio of each run, then their median.
paste -d' ' "$work/wc" "$work/parse" "$work/read" |
  awk '{ print $5 / ($1 + $3), $6 / ($2 + $4) }' >"$work/ratios"
printf 'reader / (wc -l + number loop): wall time %.2f, cpu time %.2f (medians of %d runs; at most 2)\n' \
  "$(cut -d' ' -f1 "$work/ratios" | median)" "$(cut -d' ' -f2 "$work/ratios" | median)" "$runs"
cells=$(awk '$1 == "cells" { print $2 }' "$work/read.out")
peak=$(awk '$1 == "peak_bytes" { print $2 }' "$work/read.out")
awk -v cells="$cells" -v peak="$peak" -v whole="$((samples * species))" 'BEGIN {
  printf "memory: peak %.0f MB for %d non-zero cells, %.1f bytes per non-zero cell; the whole table at one byte a cell: %.0f MB\n",
    peak / 1e6, cells, peak / cells, whole / 1e6 }'
