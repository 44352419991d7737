#!/usr/bin/env bash
# Runs scripts/slurm/richnull-array.sh on a real single-node Slurm cluster started for the
# test (tests/slurm/cluster.sh): four parts of a run on examples/meadow.txt, joined and
# summarised, must give the same results and summary as one richnull-batch run at the
# same seed, also when one part was cut short and the command run again; so must a table
# with groups into a .csv results file, and the classic method with a seed it draws
# itself; shares that cannot be made, options and inputs richnull-batch refuses, and a
# submission that sbatch refuses must fail with a message before any job is left.
# Usage: slurm_test.sh RICHNULL_BATCH SOURCE_DIR
set -euo pipefail
batch=$1
source=$2

for tool in munged mungekey slurmctld slurmd sbatch squeue scontrol scancel sinfo; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (Debian: slurmctld slurmd slurm-client munge; see scripts/setup.sh)"
    exit 0
  fi
done

# Seconds the jobs may take in all; they take a few.
job_timeout=120

work=$(mktemp -d)
cluster=
cleanup() {
  [ -z "$cluster" ] || "$source/tests/slurm/cluster.sh" stop "$cluster" || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  # The jobs' logs and the daemons', for the reader of a failed run.
  for log in "$work"/*/*.parts/*.log "$cluster"/log/slurm*.log; do
    [ -f "$log" ] && { echo "== $log"; tail -n 30 "$log"; } >&2
  done
  exit 1
}

cluster=$("$source/tests/slurm/cluster.sh" start) || fail "the cluster did not start"
export SLURM_CONF=$cluster/slurm.conf

# The state of a job, or of every task of an array, one per line.
job_states() {
  timeout 10 scontrol show job -o "$1" | grep -o 'JobState=[A-Z_]*' | cut -d= -f2
}

# Waits until the job and every task of it have ended; fails unless all completed.
wait_completed() {
  local job=$1 deadline=$((SECONDS + job_timeout)) states
  while :; do
    states=$(job_states "$job") || fail "scontrol knows no job $job"
    if ! grep -qvE '^(COMPLETED|FAILED|CANCELLED|TIMEOUT|NODE_FAIL|OUT_OF_MEMORY|PREEMPTED|BOOT_FAIL|DEADLINE)$' <<<"$states"; then
      break
    fi
    [ $SECONDS -lt $deadline ] || fail "job $job still not done after ${job_timeout}s: $(tr '\n' ' ' <<<"$states")"
    sleep 0.5
  done
  [ "$(sort -u <<<"$states")" = COMPLETED ] || fail "job $job ended as: $(tr '\n' ' ' <<<"$states")"
}

# Blanks in every name the jobs get, as users' folders have them.
out="$work/run dir"
mkdir "$out"
seed=20251216
iterations=2001
submitted=$("$source/scripts/slurm/richnull-array.sh" -p 4 -n "$iterations" -s "$seed" -j 1 --batch "$batch" \
  --summary "$out/meadow summary.tsv" "$source/examples/meadow.txt" "$out/meadow results.txt") ||
  fail "richnull-array.sh failed: $submitted"
array_job=$(sed -n 's/^array job: \([0-9]*\).*/\1/p' <<<"$submitted")
join_job=$(sed -n 's/^join job: \([0-9]*\).*/\1/p' <<<"$submitted")
[[ -n $array_job && -n $join_job ]] || fail "no job ids in: $submitted"
grep -qx "seed: $seed" <<<"$submitted" || fail "seed not reported: $submitted"

wait_completed "$array_job"
wait_completed "$join_job"
[ "$(job_states "$array_job" | wc -l)" -eq 4 ] || fail "array job $array_job has not 4 tasks"
for k in 1 2 3 4; do
  [ -s "$out/meadow results.txt.parts/part-$k.txt" ] || fail "part $k missing or empty"
done

"$batch" -q -n "$iterations" -s "$seed" -j 1 "$source/examples/meadow.txt" "$work/single.txt" 2>/dev/null
"$batch" -q --reuse --summary "$work/single.tsv" "$source/examples/meadow.txt" "$work/single.txt" 2>/dev/null
cmp "$work/single.txt" "$out/meadow results.txt" || fail "the joined parts differ from a single run"
[ -s "$out/meadow summary.tsv" ] || fail "no summary"
cmp "$work/single.tsv" "$out/meadow summary.tsv" || fail "the summary differs from a single run's"

# A task stopped halfway, as a killed or preempted one leaves its part: the same command
# again makes that part whole, leaves the others as they are, and joins the same file.
parts_dir="$out/meadow results.txt.parts"
part1=$(cat "$parts_dir/part-1.txt")
head -c 9000 "$parts_dir/part-2.txt" >"$work/cut.txt"
mv "$work/cut.txt" "$parts_dir/part-2.txt"
rm "$out/meadow results.txt"
submitted=$("$source/scripts/slurm/richnull-array.sh" -p 4 -n "$iterations" -s "$seed" -j 1 --batch "$batch" \
  --summary "$out/meadow summary.tsv" "$source/examples/meadow.txt" "$out/meadow results.txt") ||
  fail "richnull-array.sh failed again: $submitted"
wait_completed "$(sed -n 's/^array job: \([0-9]*\).*/\1/p' <<<"$submitted")"
wait_completed "$(sed -n 's/^join job: \([0-9]*\).*/\1/p' <<<"$submitted")"
cmp "$work/single.txt" "$out/meadow results.txt" || fail "the parts continued differ from a single run"
[ "$(cat "$parts_dir/part-1.txt")" = "$part1" ] || fail "a finished part was made again differently"

# Shares the parts cannot have are refused before anything is submitted.
for refused_args in "-p 40 -n 2001" "-p 2 -n 2001 -m classic"; do
  # shellcheck disable=SC2086 # the options are words
  if "$source/scripts/slurm/richnull-array.sh" $refused_args -s 1 --batch "$batch" \
    "$source/examples/meadow.txt" "$work/refused.txt" 2>/dev/null; then
    fail "richnull-array.sh accepted $refused_args"
  fi
done

# A refused submission names the failure and leaves no job behind.
if refused=$("$source/scripts/slurm/richnull-array.sh" -p 2 -n 200 -s 1 --batch "$batch" \
  --sbatch-option=--partition=no_such_partition "$source/examples/meadow.txt" "$work/refused.txt" 2>&1); then
  fail "richnull-array.sh succeeded with a partition that does not exist: $refused"
fi
grep -q "sbatch could not submit" <<<"$refused" || fail "no clear message for a refused submission: $refused"
[ -z "$(timeout 10 squeue -h -o %i)" ] || fail "jobs left after a refused submission: $(squeue)"

# A table with its groups into a .csv results file, with a memory budget: every table
# option and the budget reach the tasks and the join, the parts are .csv files, and the
# joined file and its summary are those of one run.
table=(--format sites-rows --groups "$source/examples/transect-habitats.csv")
submitted=$("$source/scripts/slurm/richnull-array.sh" -p 2 -n 600 -s 77 --memory 64M "${table[@]}" --batch "$batch" \
  --summary "$out/transect.tsv" "$source/examples/transect.csv" "$out/transect.csv") ||
  fail "richnull-array.sh failed on a table: $submitted"
wait_completed "$(sed -n 's/^array job: \([0-9]*\).*/\1/p' <<<"$submitted")"
wait_completed "$(sed -n 's/^join job: \([0-9]*\).*/\1/p' <<<"$submitted")"
for k in 1 2; do
  [ -s "$out/transect.csv.parts/part-$k.csv" ] || fail "part $k of the table is not a .csv file"
  grep -qx "memory	67108864" "$out/transect.csv.parts/part-$k.csv.run.tsv" || fail "part $k did not get --memory"
done
"$batch" -q -n 600 -s 77 --memory 64M "${table[@]}" --summary "$work/transect.tsv" \
  "$source/examples/transect.csv" "$work/transect.csv" 2>/dev/null
cmp "$work/transect.csv" "$out/transect.csv" || fail "the joined table parts differ from a single run"
cmp "$work/transect.tsv" "$out/transect.tsv" || fail "the table's summary differs from a single run's"
grep -qx "part	1/1" "$out/transect.csv.run.tsv" || fail "the joined file has no run record of the whole run"

# The classic method without a seed: the seed drawn is one it takes, every time.
for attempt in 1 2 3; do
  submitted=$("$source/scripts/slurm/richnull-array.sh" -p 1 -n 100 -m classic --batch "$batch" \
    "$source/examples/meadow.txt" "$out/classic.txt") || fail "richnull-array.sh -m classic failed: $submitted"
  seed=$(sed -n 's/^seed: //p' <<<"$submitted")
  [[ $seed =~ ^-[0-9]+$ && $seed -ge -2147483647 ]] || fail "a classic seed out of range: $seed"
  wait_completed "$(sed -n 's/^array job: \([0-9]*\).*/\1/p' <<<"$submitted")"
  wait_completed "$(sed -n 's/^join job: \([0-9]*\).*/\1/p' <<<"$submitted")"
  "$batch" -q -n 100 -s "$seed" -m classic "$source/examples/meadow.txt" "$work/classic.txt" 2>/dev/null
  cmp "$work/classic.txt" "$out/classic.txt" || fail "the classic run $attempt differs from a single run"
  rm -rf "$out/classic.txt.parts"
done

# Seeds, options and inputs that richnull-batch refuses are refused before anything is
# submitted: status 2 for usage, 1 for an input, and richnull-batch's own message.
while IFS='|' read -r expected words message; do
  # shellcheck disable=SC2086 # the options are words
  if refused=$("$source/scripts/slurm/richnull-array.sh" $words --batch "$batch" "$work/refused.txt" 2>&1); then
    fail "richnull-array.sh accepted $words"
  else
    status=$?
  fi
  [ "$status" -eq "$expected" ] || fail "richnull-array.sh $words: status $status, not $expected: $refused"
  grep -qF -- "$message" <<<"$refused" || fail "richnull-array.sh $words: no \"$message\" in: $refused"
done <<REFUSED
2|-s x $source/examples/meadow.txt|--seed takes a whole number
2|-p 1 -m classic -s 5 $source/examples/meadow.txt|--seed
2|--format site-rows $source/examples/transect.csv|--format
2|--memory lots $source/examples/meadow.txt|--memory
1|--format sites-rows --groups $source/examples/meadow.txt $source/examples/transect.csv|groups file
1|$source/examples/transect.csv|does not start like a plain data file
REFUSED
[ -z "$(timeout 10 squeue -h -o %i)" ] || fail "jobs left after refused runs: $(squeue)"

echo "PASS: parts on the cluster (four, again after a part was cut short, a table into .csv, classic) give the single run's results and summary"
