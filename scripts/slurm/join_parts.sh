#!/usr/bin/env bash
# The job that richnull-array.sh starts after every part has succeeded: joins the parts in
# order into the results file and, given summary options, summarises it.
# Usage: join_parts.sh PARTS OUTDIR RESULTS BATCH DATAFILE ITERATIONS [--summary F] [--observed F] [--plot F]
set -euo pipefail

count=$1
outdir=$2
results=$3
batch=$4
data=$5
iterations=$6
shift 6

parts=()
for task in $(seq "$count"); do
  part=$outdir/part-$task.txt
  [ -f "$part" ] || { echo "join_parts.sh: missing $part" >&2; exit 1; }
  parts+=("$part")
done

# Joined beside the results file and renamed, so RESULTS is never seen half written.
partial=$results.joining-${SLURM_JOB_ID:-$$}
trap 'rm -f "$partial"' EXIT
cat "${parts[@]}" >"$partial"
mv -f "$partial" "$results"

# -n: the run's count, which --reuse checks the joined rows against.
if [ $# -gt 0 ]; then
  "$batch" -q -n "$iterations" --reuse "$@" -- "$data" "$results"
fi
