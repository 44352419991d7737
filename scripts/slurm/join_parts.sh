#!/usr/bin/env bash
# The job that richnull-array.sh starts after every part has succeeded: checks the parts
# against their run records, joins them in order into the results file, with a run record
# (and, for a plain file from a table, the columns key) beside it, and, given summary
# options, summarises them.
# Usage: join_parts.sh PARTS OUTDIR EXTENSION RESULTS BATCH DATAFILE ITERATIONS
#          [richnull-batch options of the run...] -- [--summary F] [--observed F] [--plot F]
set -euo pipefail

count=$1
outdir=$2
extension=$3
results=$4
batch=$5
data=$6
iterations=$7
shift 7
run_options=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  run_options+=("$1")
  shift
done
[ $# -eq 0 ] || shift

parts=()
for task in $(seq "$count"); do
  part=$outdir/part-$task$extension
  [ -f "$part" ] || { echo "join_parts.sh: missing $part" >&2; exit 1; }
  parts+=("$part")
done

# --reuse reads the parts as the one file they make, after checking that their records
# are of this data set and of one run, and that each part is there once, in order. -n:
# the run's count, which --reuse checks the rows against.
if [ $# -gt 0 ]; then
  "$batch" -q -n "$iterations" "${run_options[@]}" --reuse "$@" -- "$data" "${parts[@]}"
else
  "$batch" -q -n "$iterations" "${run_options[@]}" --reuse --no-exact --summary /dev/null -- "$data" "${parts[@]}"
fi

# Joined beside the results file and renamed, so RESULTS is never seen half written; its
# record is the first part's, as the whole run's.
partial=$results.joining-${SLURM_JOB_ID:-$$}
trap 'rm -f "$partial" "$partial.run.tsv" "$partial.columns.tsv"' EXIT
tab=$'\t'
sed -e "s|^part$tab.*|part${tab}1/1|" -e "s|^holds$tab.*|holds${tab}0-$iterations|" "${parts[0]}.run.tsv" >"$partial.run.tsv"
if [ -f "${parts[0]}.columns.tsv" ]; then
  cp "${parts[0]}.columns.tsv" "$partial.columns.tsv"
  mv -f "$partial.columns.tsv" "$results.columns.tsv"
fi
cat "${parts[@]}" >"$partial"
mv -f "$partial.run.tsv" "$results.run.tsv"
mv -f "$partial" "$results"
