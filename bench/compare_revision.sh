#!/usr/bin/env bash
# richnull-batch of an earlier revision against the work tree, side by side: both built in
# Release, then run interleaved (A B A B ...) so that a neighbour's load falls on both
# alike. Cases: the forest census (vegan's BCI, 50 plots in its 5 habitat groups) and the
# oribatid mites (vegan's mite, 70 cores), 10000 placements each, and a deep table of the
# shape of a 16S survey (26 samples of about a million reads, 19216 taxa, made by
# bench/scale_table.py), at -j 1 and -j 2. Each case prints the median CPU time (user +
# system) of both builds and the median and range of REV / work tree over the pairs: above
# 1 the work tree is faster. Then the work tree's forest census against R's r2dtable,
# per table, and whether the census written as sites-rows, species-rows and long tables,
# its species and cells in other orders, gives one results file at one seed.
#   bash bench/compare_revision.sh REV [PAIRS]     (default 5 pairs; needs R with vegan)
#   CXX=clang++ bash bench/compare_revision.sh REV  (both built by another compiler)
#   DEEP_PLACEMENTS=128 ...                          (placements of the deep table)
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "usage: bash bench/compare_revision.sh REV [PAIRS]" >&2; exit 2; }
pairs=${2:-5}
deep_placements=${DEEP_PLACEMENTS:-128}
source bench/revision_builds.sh
build_revision_and_work_tree "$1"

# The data: plain data files for both builds (REV may predate the table readers), and the
# census's tables for the work tree alone.
Rscript --vanilla - "$work" <<'EOF' >/dev/null
suppressPackageStartupMessages(library(vegan))
dir <- commandArgs(TRUE)[1]
plain <- function(m, groups, file) {
  lines <- c("samples", nrow(m), rowSums(m))
  if (!is.null(groups)) lines <- c(lines, "groups", length(groups), groups)
  lines <- c(lines, "species", paste(colnames(m), colSums(m)))
  writeLines(as.character(lines), file)
}
data(BCI, BCI.env, mite)
habitat <- as.character(BCI.env$Habitat)
by_habitat <- order(habitat)
plain(as.matrix(BCI)[by_habitat, ], as.vector(table(habitat)), file.path(dir, "forest.txt"))
plain(as.matrix(mite), NULL, file.path(dir, "mite.txt"))
# The census as tables: the plots in one shuffled order, which the results' columns
# follow, the species in another order in each table, the long table's cells shuffled
# within each plot and without its zeros.
set.seed(23)
m <- as.matrix(BCI)
rownames(m) <- paste0("plot", seq_len(nrow(m)))
plots <- sample(nrow(m))
write.csv(m[plots, sample(ncol(m))], file.path(dir, "forest-sites.csv"))
write.csv(t(m)[sample(ncol(m)), plots], file.path(dir, "forest-species.csv"))
long <- do.call(rbind, lapply(plots, function(p) {
  present <- sample(which(m[p, ] > 0))
  data.frame(sample = rownames(m)[p], species = colnames(m)[present], count = m[p, present])
}))
write.csv(long, file.path(dir, "forest-long.csv"), row.names = FALSE)
write.csv(data.frame(sample = rownames(m), group = habitat)[sample(nrow(m)), ],
          file.path(dir, "forest-groups.csv"), row.names = FALSE)
# R's own table sampler on the same margins, per table, in CPU seconds.
r <- rowSums(m); c <- colSums(m)
t <- system.time(invisible(r2dtable(1000, r, c)))
cat((t[["user.self"]] + t[["sys.self"]]) / 1000, "\n", file = file.path(dir, "r2dtable"))
EOF
/usr/bin/python3 bench/scale_table.py 26 19216 28216678 20261217 "$work/deep.txt"

# CPU seconds (user + system) of one run.
cpu() {
  local TIMEFORMAT='%U %S'
  { time "$@" >/dev/null 2>"$work/err"; } 2>&1 | awk '{ printf "%.4f\n", $1 + $2 }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf '%-34s %10s %10s %8s %14s\n' case "$rev (s)" "work (s)" ratio "range"
# case: name, data file, placements, threads; prints the medians and REV / work tree.
compare() {
  local name=$1 data=$2 n=$3 threads=$4
  : >"$work/a"
  : >"$work/b"
  : >"$work/r"
  for ((i = 0; i < pairs; i++)); do
    local a b
    a=$(cpu "$old" -q -n "$n" -s 1 -j "$threads" "$data" "$work/out-a.txt")
    b=$(cpu "$new" -q -n "$n" -s 1 -j "$threads" "$data" "$work/out-b.txt")
    echo "$a" >>"$work/a"
    echo "$b" >>"$work/b"
    awk -v a="$a" -v b="$b" 'BEGIN { print a / b }' >>"$work/r"
  done
  printf '%-34s %10s %10s %8.2f %14s\n' "$name" "$(median <"$work/a")" "$(median <"$work/b")" \
    "$(median <"$work/r")" "$(sort -g "$work/r" | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.2f..%.2f", lo, hi }')"
}

# REV may refuse what it cannot place (the deep table before richnull-batch's own limits).
runs_on_rev() { "$old" -q -n 1 -s 1 -j 1 "$1" "$work/probe.txt" >/dev/null 2>&1; }
for threads in 1 2; do
  compare "forest census, 10000, -j $threads" "$work/forest.txt" 10000 "$threads"
  compare "mite, 10000, -j $threads" "$work/mite.txt" 10000 "$threads"
  if runs_on_rev "$work/deep.txt"; then
    compare "deep table, $deep_placements, -j $threads" "$work/deep.txt" "$deep_placements" "$threads"
  else
    printf '%-34s %s refuses it\n' "deep table, -j $threads" "$rev"
  fi
done

# The work tree alone: per table against R, and the three layouts.
tables=$(median < <(for ((i = 0; i < pairs; i++)); do cpu "$new" -q -s 1 -j 1 "$work/forest.txt" "$work/out.txt"; done))
awk -v r="$(cat "$work/r2dtable")" -v t="$tables" \
  'BEGIN { printf "forest census per table: r2dtable %.1f us, work tree -j 1 %.1f us: %.1f times faster\n", r * 1e6, t * 100, r / (t / 10000) }'
layout() {
  "$new" -q -s 1 -j 2 --format "$1" --groups "$work/forest-groups.csv" "$work/forest-$2.csv" "$work/layout-$2.txt" 2>/dev/null
}
layout sites-rows sites
layout species-rows species
layout long long
if cmp -s "$work/layout-sites.txt" "$work/layout-species.txt" && cmp -s "$work/layout-sites.txt" "$work/layout-long.txt"; then
  echo "forest census as sites-rows, species-rows and long tables, species shuffled, seed 1: byte-identical"
else
  echo "forest census as sites-rows, species-rows and long tables, species shuffled, seed 1: they differ"
fi
