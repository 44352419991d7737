#!/usr/bin/env bash
# What the exact distribution costs at every size: for each table, the time of the
# summary's exact columns alone (--exact-only, the exact expectation included) beside
# the time of 1000 placements of the same table on the same threads, and the time the
# curve adds (--curve, whose band the plot draws too), all with -j 2 and in one run, each
# the median of three (one run where the first takes over a minute), with the target's
# verdict.
#   bash bench/exact_scale.sh        (builds the release preset; needs R with vegan and
#                                     phyloseq, Debian's r-cran-vegan and r-bioc-phyloseq)
# The tables: vegan's forest census with its 5 habitats, the same with every count times
# 1024, a 200 x 3000 log-normal table in 4 groups and a 2000 x 50000 one of 10^8 reads
# (bench/scale_table.py), and phyloseq's soilrep and GlobalPatterns with their groups
# (bench/export_tables.R). Nothing of them is kept.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/verdict.sh

cmake --preset release >/dev/null
cmake --build --preset release --target richnull-batch >/dev/null
batch=$PWD/build/release/src/batch/richnull-batch
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
threads=2

Rscript bench/export_tables.R "$work"
/usr/bin/python3 bench/scale_table.py 200 3000 660830 20261217 "$work/lognormal.txt"
/usr/bin/python3 bench/scale_table.py 2000 50000 100000000 20261217 "$work/deep.txt"
# Four groups of 50 consecutive samples.
{
  sed -n '1,/^species$/p' "$work/lognormal.txt" | sed '$d'
  printf 'groups 4\n50\n50\n50\n50\n'
  sed -n '/^species$/,$p' "$work/lognormal.txt"
} >"$work/lognormal4.txt"

# The median of three wall-clock times of a command, in seconds; the first alone where it
# takes over a minute.
median_seconds() {
  local times=() start end
  for _ in 1 2 3; do
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    times+=("$(echo "$end - $start" | bc -l)")
    if [ "$(echo "${times[0]} > 60" | bc -l)" = 1 ]; then
      echo "${times[0]}"
      return
    fi
  done
  printf '%s\n' "${times[@]}" | sort -g | sed -n 2p
}

printf '%-34s %10s %14s %8s %10s\n' case exact_s placements_s ratio curve_s
results=()
measure() {
  local name=$1 target=$2
  shift 2
  local exact placements with_curve
  exact=$(median_seconds "$batch" -q -j "$threads" --exact-only "$@" --summary "$work/summary.tsv")
  placements=$(median_seconds "$batch" -q -j "$threads" -n 1000 -s 1 "$@" "$work/null.txt")
  local ratio curve=-
  ratio=$(echo "$exact / $placements" | bc -l)
  # The curve's cost where the columns take at most ten minutes.
  if [ "$(echo "$exact <= 600" | bc -l)" = 1 ]; then
    with_curve=$(median_seconds "$batch" -q -j "$threads" --exact-only "$@" --summary "$work/summary.tsv" \
      --curve "$work/curve.tsv")
    curve=$(printf '%.2f' "$(echo "$with_curve - $exact" | bc -l)")
  fi
  printf '%-34s %10.2f %14.2f %8.3f %10s\n' "$name" "$exact" "$placements" "$ratio" "$curve"
  results+=("$name|$exact|$placements|$ratio|$target|$curve")
}
table() { echo --format sites-rows --groups "$work/$1-groups.csv" "$work/$1.csv"; }

# shellcheck disable=SC2046
measure "forest census, 5 habitats" "<= 0.5" $(table bci)
# shellcheck disable=SC2046
measure "forest census x1024" "<= 5" $(table bci1024)
measure "200 x 3000 log-normal, 4 groups" "<= 10" "$work/lognormal4.txt"
# shellcheck disable=SC2046
measure "soilrep, Treatment" "<= 20" $(table soilrep)
# shellcheck disable=SC2046
measure "GlobalPatterns, SampleType" "<= 60" $(table globalpatterns)
measure "2000 x 50000, 10^8 reads" "<= 300" "$work/deep.txt"

echo
echo "Verdicts (2 threads): the exact columns' time against the target and against 1000 placements, and the"
echo "time the curve adds against the columns'"
for result in "${results[@]}"; do
  IFS='|' read -r name exact placements ratio target curve <<<"$result"
  if [ "$name" = "forest census, 5 habitats" ]; then
    # Its target is relative: at most 0.05 of 10000 placements, so 0.5 of 1000.
    verdict "$name" "$(printf '%.3f x 1000 placements' "$ratio")" "$ratio" "$target"
  else
    verdict "$name" "$(printf '%.2f s' "$exact")" "$exact" "$target"
  fi
  verdict "  ... against 1000 placements" "$(printf '%.3f x' "$ratio")" "$ratio" "<= 1"
  if [ "$curve" != - ]; then
    curve_share=$(echo "$curve / $exact" | bc -l)
    verdict "  ... the curve's cost" "$(printf '%.3f x the columns' "$curve_share")" "$curve_share" "<= 1"
  fi
done
