#!/usr/bin/env bash
# Times whole runs of the real program on the example data sets: the median CPU time of
# a few runs each, 10000 placements and the results file included.
#   bash bench/wholerun.sh [runs]      (builds the release preset first; default 5 runs)
#   RICHNULL=path/to/richnull bash bench/wholerun.sh   (times another build instead)
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-5}
if [[ -z ${RICHNULL:-} ]]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target richnull >/dev/null
  RICHNULL=build/release/src/richnull
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for data in examples/small.txt examples/meadow.txt; do
  for ((i = 0; i < runs; i++)); do
    # user + system seconds of the program, from bash's time with a plain format
    TIMEFORMAT='%3U %3S'
    { time printf '%s\n%s\n' "$data" "$work/out.txt" | "$RICHNULL" >/dev/null 2>&1; } 2>>"$work/times"
    awk 'END { printf "%.3f\n", $1 + $2 }' "$work/times" >>"$work/cpu"
  done
  median=$(sort -n "$work/cpu" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  printf '%-22s median CPU %s s over %d runs\n' "$data" "$median" "$runs"
  rm -f "$work/times" "$work/cpu"
done
