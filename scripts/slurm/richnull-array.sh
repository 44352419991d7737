#!/usr/bin/env bash
# Submits one richnull-batch run as a Slurm job array. Task K of N writes the K-th share
# of the placements (richnull-batch --part K/N) to OUTDIR/part-K.EXT, EXT being the
# results file's (.csv, .tsv, else .txt); a job that starts once every task has succeeded
# checks the parts' run records, joins the parts in order into RESULTSFILE, which then
# holds the same bytes as a single run at that seed, and writes the summary and plot if
# asked. Every task continues the part file it finds (--resume), so the same command with
# the same seed, after a task was stopped or failed, makes only what is missing. Before
# anything is submitted, richnull-batch reads the data set or table with every option of
# the run, so that a run the tasks would refuse is refused here.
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
      --memory SIZE        richnull-batch's memory budget for every task and the join
                           (default: a quarter of this machine's memory, so that every
                           node chooses the same strategy and so the same results)
      --format LAYOUT, --sep SEP, --columns LIST, --groups FILE, --group-columns LIST
                           a table and its groups, as richnull-batch reads them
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

Exits with status 2 for a usage error and 1 for a run richnull-batch refuses, before
anything is submitted. Prints the seed and both job ids. The parts and the jobs' logs stay in OUTDIR. Each task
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

# A seed from the kernel, in the range of the method: any 64-bit word for the fast one,
# a state word from -2147483647 to -1 for the classic one.
draw_seed() {
  local seed
  if [ "$1" = classic ]; then
    seed=$(od -An -N4 -tu4 /dev/urandom)
    echo "-$((${seed//[[:space:]]/} % 2147483647 + 1))"
  else
    seed=$(od -An -N8 -tu8 /dev/urandom)
    echo "${seed//[[:space:]]/}"
  fi
}

# The extension of the parts: the results file's layout, which the name tells.
layout_extension() {
  local lower
  lower=$(tr '[:upper:]' '[:lower:]' <<<"$1")
  case $lower in
    *.csv) echo .csv ;;
    *.tsv) echo .tsv ;;
    *) echo .txt ;;
  esac
}

# A quarter of this machine's memory, richnull-batch's own default, in bytes.
default_memory() {
  local pages size
  pages=$(getconf _PHYS_PAGES 2>/dev/null) && size=$(getconf PAGESIZE 2>/dev/null) &&
    [[ $pages =~ ^[0-9]+$ && $size =~ ^[0-9]+$ ]] || die "cannot tell this machine's memory: give --memory"
  echo $((pages * size / 4))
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
memory=
table=()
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
      --summary | --observed | --plot | --batch | --sbatch-option | --memory | --format | --sep | --columns | \
      --groups | --group-columns)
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
        --memory) memory=$value ;;
        --format | --sep | --columns | --group-columns) table+=("$option" "$value") ;;
        --groups)
          [ -r "$value" ] || die "cannot read the groups file: $value"
          table+=(--groups "$(absolute "$value")")
          ;;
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
[ -n "$memory" ] || memory=$(default_memory)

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
extension=$(layout_extension "$results")
run_options=(-s "$seed" -m "$method" --memory "$memory" "${table[@]}")

# The dry read: one iteration of the same run, into a folder of its own, so that a seed,
# an option or an input that richnull-batch refuses is refused before anything is
# submitted, with its message and its status (2 for a usage error).
check_dir=$(mktemp -d)
trap 'rm -rf "$check_dir"' EXIT
set +e
"$batch" -q "${run_options[@]}" -n 1 -- "$data" "$check_dir/check$extension" 2>"$check_dir/err"
checked=$?
set -e
if [ $checked -ne 0 ]; then
  sed 's/^/richnull-batch: /' "$check_dir/err" >&2
  [ $checked -eq 2 ] && usage_error "richnull-batch refuses these options"
  die "richnull-batch cannot make this run"
fi
part_log=$(log_pattern "$outdir" 'part-%a.log')
join_log=$(log_pattern "$outdir" join.log)
mkdir -p "$outdir" || die "cannot create $outdir"

array_output=$(sbatch --parsable --job-name=richnull-parts --array="1-$parts" \
  --cpus-per-task="$threads" --chdir="$outdir" --output="$part_log" \
  "${sbatch_options[@]}" \
  "$here/part_task.sh" "$batch" "$outdir" "$extension" "$data" -q -n "$iterations" "${run_options[@]}" \
  -j "$threads") ||
  die "sbatch could not submit the array of parts"
array_job=${array_output%%;*}
[[ $array_job =~ ^[0-9]+$ ]] || die "sbatch answered '$array_output' instead of a job id"

# Should a part fail, --kill-on-invalid-dep ends the join instead of leaving it pending.
join_output=$(sbatch --parsable --job-name=richnull-join --dependency="afterok:$array_job" \
  --kill-on-invalid-dep=yes --chdir="$outdir" --output="$join_log" \
  "${sbatch_options[@]}" \
  "$here/join_parts.sh" "$parts" "$outdir" "$extension" "$results" "$batch" "$data" "$iterations" \
  --memory "$memory" "${table[@]}" -- "${after[@]}") || {
  scancel "$array_job" || true
  die "sbatch could not submit the join; cancelled the array job $array_job"
}
join_job=${join_output%%;*}

echo "seed: $seed"
echo "array job: $array_job ($parts parts into $outdir)"
echo "join job: $join_job (into $results)"
