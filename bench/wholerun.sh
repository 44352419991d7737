#!/usr/bin/env bash
# Times whole runs of the real programs on the example data sets and prints the runtime
# table that README.md and richnull(1) quote: the median CPU time of a few runs each,
# 10000 placements and the results file included, with the machine it was measured on.
#   bash bench/wholerun.sh [runs]      (builds the release preset first; default 5 runs)
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-5}
cmake --preset release >/dev/null
cmake --build --preset release --target richnull richnull-batch >/dev/null
richnull=build/release/src/dialogue/richnull
batch=build/release/src/batch/richnull-batch
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The median of the user + system seconds of `runs` runs of the command line given.
median_cpu() {
  : >"$work/cpu"
  for ((i = 0; i < runs; i++)); do
    TIMEFORMAT='%3U %3S'
    { time "$@" >/dev/null 2>&1; } 2>"$work/time"
    awk '{ printf "%.3f\n", $1 + $2 }' "$work/time" >>"$work/cpu"
  done
  sort -n "$work/cpu" | awk '{ v[NR] = $1 } END { printf "%.2f", v[int((NR + 1) / 2)] }'
}

# samples groups species individuals of a data file
shape() {
  tr -s ' \t\r\n' '\n' <"$1" | awk '
    NR == 1 { next } section == "" && $0 == "groups" { section = "g"; next } $0 == "species" { section = "s"; next }
    samples == "" { samples = $0; next } section == "g" && groups == "" { groups = $0; next }
    section == "s" { if (name) { species++; total += $0; name = 0 } else name = 1 }
    END { print samples, groups + 0, species, total }'
}

cpu=$(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //; s/  */ /g')
os=$(. /etc/os-release && echo "$PRETTY_NAME")
compiler=$(c++ --version | head -n 1)
echo "Release build, median CPU time (user + system) of $runs runs, measured with \`bash bench/wholerun.sh\` on"
echo "$cpu, $(nproc) cores, $os, $compiler:"
echo
echo "| Data set | Samples | Groups | Species | Individuals | richnull (s) | richnull-batch (s) |"
echo "|---|---:|---:|---:|---:|---:|---:|"
for data in examples/small.txt examples/meadow.txt; do
  read -r samples groups species individuals <<<"$(shape "$data")"
  interactive=$(median_cpu sh -c "printf '%s\n%s\n' '$data' '$work/out.txt' | $richnull")
  scripted=$(median_cpu "$batch" -q "$data" "$work/batch.txt")
  echo "| \`$data\` | $samples | $groups | $species | $individuals | $interactive | $scripted |"
done
