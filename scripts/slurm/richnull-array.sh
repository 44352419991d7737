#!/usr/bin/env bash
# Submits one richnull-batch run as a Slurm job array. Task K of N writes the K-th share
# of the placements (richnull-batch --part K/N) to OUTDIR/part-K.txt; a job that starts
# once every task has succeeded joins the parts in order into RESULTSFILE, which then holds
# the same bytes as a single run at that seed, and writes the summary and plot if asked.
# Every task continues the part file it finds (--resume), so the same command with the
# same seed, after a task was stopped or failed, makes only what is missing.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

usage() {
  cat <<'EOF'
Usage: richnull-array.sh [OPTIONS] DATAFILE RESULTSFILE

Runs richnull-batch on DATAFILE as a Slurm job array of PARTS tasks and joins their
results into RESULTSFILE: the same file as one richnull-batch run at the same seed.

Options:
  -p, --parts N            array tasks, each placing one share of the iterations (default 4)
  -n, --iterations N       placements in all (default 10000)
  -s, --seed N             seed shared by all parts (default: drawn at random and printed)
  -m, --method fast|classic
                           richnull-batch's method (default fast)
  -j, --threads N          threads of each task, also the CPUs it asks for (default 1)
  -o, --outdir DIR         folder for the parts and the jobs' logs, created if missing
                           (default: RESULTSFILE.parts)
      --summary FILE       once joined, write the summary (richnull-batch --reuse --summary);
                           - puts it in the join job's log
      --observed FILE      observed richness for the summary and the plot
      --plot FILE.svg      once joined, draw the plot
      --batch PATH         the richnull-batch to run (default: richnull-batch on PATH)
      --sbatch-option OPT  one more option for both sbatch calls, e.g.
                           --sbatch-option=--partition=long --sbatch-option=--time=1:00:00;
                           may be given many times
  -h, --help               show this help and exit

Prints the seed and both job ids. The parts and the jobs' logs stay in OUTDIR. Each task
continues the part it finds there, so the same command with the same seed after a failed
or stopped task makes only what is missing; remove OUTDIR to start another run in it.
DATAFILE, RESULTSFILE, OUTDIR and the richnull-batch binary must be reachable under the
same names from the compute nodes (a shared file system).
EOF
}

die() {
  echo "richnull-array.sh: $*" >&2
  exit 1
}

usage_error() {
  echo "richnull-array.sh: $*" >&2
  echo "Run with --help for more information." >&2
  exit 2
}

# The jobs may start in another folder: every path they get is absolute.
absolute() {
  case $1 in
    /*) printf '%s\n' "$1" ;;
    *) printf '%s\n' "$PWD/$1" ;;
  esac
}

whole_number() {
  [[ $2 =~ ^[1-9][0-9]*$ ]] || usage_error "$1 takes a whole number of at least 1, not '$2'"
}

# A seed from the kernel, in the range of the method.
draw_seed() {
  local seed
  if [ "$1" = classic ]; then
    seed=$(od -An -N4 -td4 /dev/urandom)
  else
    seed=$(od -An -N8 -tu8 /dev/urandom)
  fi
  echo "${seed//[[:space:]]/}"
}

# Slurm expands %-patterns in --output; a literal % is written %%, and any backslash
# would turn the expansion off for the whole name.
log_pattern() {
  [[ $1 != *\\* ]] || die "OUTDIR must not contain a backslash (Slurm's log names): $1"
  printf '%s\n' "${1//%/%%}/$2"
}

parts=4
iterations=10000
seed=
method=fast
threads=1
outdir=
batch=richnull-batch
after=()
sbatch_options=()
positional=()

while [ $# -gt 0 ]; do
  option=$1
  value=
  has_value=false
  case $option in
    --*=*)
      value=${option#*=}
      option=${option%%=*}
      has_value=true
      ;;
  esac
  case $option in
    -h | --help)
      usage
      exit 0
      ;;
    -p | --parts | -n | --iterations | -s | --seed | -m | --method | -j | --threads | -o | --outdir | \
      --summary | --observed | --plot | --batch | --sbatch-option)
      if ! $has_value; then
        [ $# -ge 2 ] || usage_error "$option needs a value"
        value=$2
        shift
      fi
      case $option in
        -p | --parts) parts=$value ;;
        -n | --iterations) iterations=$value ;;
        -s | --seed) seed=$value ;;
        -m | --method) method=$value ;;
        -j | --threads) threads=$value ;;
        -o | --outdir) outdir=$value ;;
        --summary)
          if [ "$value" = - ]; then after+=(--summary -); else after+=(--summary "$(absolute "$value")"); fi
          ;;
        --observed)
          [ -r "$value" ] || die "cannot read the observed file: $value"
          after+=(--observed "$(absolute "$value")")
          ;;
        --plot) after+=(--plot "$(absolute "$value")") ;;
        --batch) batch=$value ;;
        --sbatch-option) sbatch_options+=("$value") ;;
      esac
      ;;
    --)
      shift
      positional+=("$@")
      break
      ;;
    -?*) usage_error "unknown option: $option" ;;
    *) positional+=("$option") ;;
  esac
  shift
done

[ ${#positional[@]} -eq 2 ] || usage_error "expected DATAFILE and RESULTSFILE, got ${#positional[@]} arguments"
whole_number --parts "$parts"
whole_number --iterations "$iterations"
whole_number --threads "$threads"
[[ $method == fast || $method == classic ]] || usage_error "--method is fast or classic, not '$method'"
# Each part is whole chunks of 64 iterations; more parts than chunks would leave some empty.
chunks=$((iterations / 64 + (iterations % 64 > 0)))
[ "$parts" -le "$chunks" ] ||
  usage_error "more parts ($parts) than chunks of 64 iterations ($chunks): each part is one chunk or more"
[ "$method" = fast ] || [ "$parts" -eq 1 ] ||
  usage_error "the classic method is one generator stream and cannot be split: use -m fast, or -p 1"
if [ -z "$seed" ]; then
  seed=$(draw_seed "$method")
elif ! [[ $seed =~ ^-?[0-9]+$ ]]; then
  usage_error "--seed takes a whole number, not '$seed'"
fi

data=$(absolute "${positional[0]}")
[ -r "$data" ] || die "cannot read the data file: ${positional[0]}"
[ "${positional[1]}" != - ] || usage_error "RESULTSFILE cannot be - : the results are written by a batch job"
results=$(absolute "${positional[1]}")
outdir=$(absolute "${outdir:-$results.parts}")
if [[ $batch == */* ]]; then
  batch=$(absolute "$batch")
  [ -x "$batch" ] || die "not an executable file: $batch"
else
  command -v "$batch" >/dev/null || die "$batch is not on PATH; give its path with --batch"
fi
command -v sbatch >/dev/null || die "sbatch is not on PATH: submit from a machine with the Slurm clients"
part_log=$(log_pattern "$outdir" 'part-%a.log')
join_log=$(log_pattern "$outdir" join.log)
mkdir -p "$outdir" || die "cannot create $outdir"

array_output=$(sbatch --parsable --job-name=richnull-parts --array="1-$parts" \
  --cpus-per-task="$threads" --chdir="$outdir" --output="$part_log" \
  "${sbatch_options[@]}" \
  "$here/part_task.sh" "$batch" "$outdir" "$data" -q -n "$iterations" -s "$seed" -m "$method" -j "$threads") ||
  die "sbatch could not submit the array of parts"
array_job=${array_output%%;*}
[[ $array_job =~ ^[0-9]+$ ]] || die "sbatch answered '$array_output' instead of a job id"

# Should a part fail, --kill-on-invalid-dep ends the join instead of leaving it pending.
join_output=$(sbatch --parsable --job-name=richnull-join --dependency="afterok:$array_job" \
  --kill-on-invalid-dep=yes --chdir="$outdir" --output="$join_log" \
  "${sbatch_options[@]}" \
  "$here/join_parts.sh" "$parts" "$outdir" "$results" "$batch" "$data" "$iterations" "${after[@]}") || {
  scancel "$array_job" || true
  die "sbatch could not submit the join; cancelled the array job $array_job"
}
join_job=${join_output%%;*}

echo "seed: $seed"
echo "array job: $array_job ($parts parts into $outdir)"
echo "join job: $join_job (into $results)"
