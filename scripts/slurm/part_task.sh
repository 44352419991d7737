#!/usr/bin/env bash
# One task of the array submitted by richnull-array.sh: writes share K of N of the run.
# Usage: part_task.sh BATCH OUTDIR EXTENSION DATAFILE [richnull-batch options...]
set -euo pipefail

batch=$1
outdir=$2
extension=$3
data=$4
shift 4
task=${SLURM_ARRAY_TASK_ID:?not started as a task of a Slurm job array}
count=${SLURM_ARRAY_TASK_COUNT:?not started as a task of a Slurm job array}

# --resume: a task started again, by the same command or by a requeue, continues its part.
exec "$batch" "$@" --part "$task/$count" --resume -- "$data" "$outdir/part-$task$extension"
