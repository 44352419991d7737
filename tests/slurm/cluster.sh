#!/usr/bin/env bash
# A throwaway single-node Slurm cluster on this machine, for the tests: munged, slurmctld
# and slurmd run as root in the background with every file of theirs under one temporary
# folder, so nothing in /etc or /var is touched and several clusters can run side by side.
#
#   dir=$(tests/slurm/cluster.sh start)   # prints the folder once the node is idle
#   export SLURM_CONF=$dir/slurm.conf     # how the clients find the cluster
#   tests/slurm/cluster.sh stop "$dir"    # ends the daemons it started, removes the folder
#
# Needs the Debian packages slurmctld, slurmd, slurm-client and munge.
set -euo pipefail

usage() {
  echo "usage: $0 start | stop DIR" >&2
  exit 2
}

die() {
  echo "cluster.sh: $*" >&2
  exit 1
}

# Seconds each phase may take before giving up.
idle_timeout=60
stop_timeout=15

# A port that nothing on this machine listens on, and the one above it.
free_port_pair() {
  local try port
  for try in $(seq 50); do
    port=$((20000 + RANDOM % 30000))
    if ! timeout 2 bash -c ": </dev/tcp/127.0.0.1/$port" 2>/dev/null &&
      ! timeout 2 bash -c ": </dev/tcp/127.0.0.1/$((port + 1))" 2>/dev/null; then
      echo "$port"
      return
    fi
  done
  die "found no free port after $try tries"
}

write_config() {
  local dir=$1 hardware port
  # slurmd's own view of the machine (CPUs, their layout, RealMemory), so the node never
  # drains for resources that differ from what slurmd finds.
  hardware=$(slurmd -C | head -n 1)
  [[ $hardware == NodeName=*" CPUs="*" RealMemory="* ]] || die "unexpected output of 'slurmd -C': $hardware"
  hardware=${hardware#NodeName=* }
  port=$(free_port_pair)
  cat >"$dir/slurm.conf" <<EOF
ClusterName=richnulltest
SlurmctldHost=localhost
SlurmctldPort=$port
SlurmdPort=$((port + 1))
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$dir/munge/munge.socket.2
CredType=cred/munge
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/run/slurmctld.pid
SlurmdPidFile=$dir/run/slurmd.pid
SlurmctldLogFile=$dir/log/slurmctld.log
SlurmdLogFile=$dir/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
MpiDefault=none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SchedulerParameters=batch_sched_delay=0
AccountingStorageType=accounting_storage/none
JobAcctGatherType=jobacct_gather/none
JobCompType=jobcomp/none
ReturnToService=2
SlurmdTimeout=10
SlurmctldTimeout=10
KillWait=5
MailProg=/bin/true
NodeName=localhost $hardware State=UNKNOWN
PartitionName=main Nodes=localhost Default=YES MaxTime=INFINITE State=UP
EOF
}

# Starts a daemon in the foreground mode of its own, in the background of this shell,
# and records its process id and name.
launch() {
  local dir=$1 name=$2
  shift 2
  "$@" </dev/null >>"$dir/log/$name.out" 2>&1 &
  echo "$!" >"$dir/pids/$name"
}

# Whether the recorded process still runs, and is still that daemon rather than a later
# process given the same id.
alive() {
  local dir=$1 name=$2 pid stat
  pid=$(cat "$dir/pids/$name" 2>/dev/null) || return 1
  [[ $pid =~ ^[0-9]+$ ]] || return 1
  stat=$(cat "/proc/$pid/stat" 2>/dev/null) || return 1
  [[ $stat == "$pid ($name) "[^Z]* ]]
}

# Waits until the command succeeds, while every daemon started so far still runs.
wait_for() {
  local dir=$1 what=$2 deadline=$((SECONDS + idle_timeout)) name
  shift 2
  until "$@" >/dev/null 2>&1; do
    for name in "$dir"/pids/*; do
      alive "$dir" "${name##*/}" || die "${name##*/} ended while waiting for $what; see $dir/log"
    done
    [ $SECONDS -lt $deadline ] || die "no $what after ${idle_timeout}s; see $dir/log"
    sleep 0.2
  done
}

munge_works() {
  munge -n -S "$1" | unmunge -S "$1"
}

node_idle() {
  [ "$(timeout 10 sinfo -h -N -n localhost -o %t)" = idle ]
}

start() {
  local dir tool
  for tool in munged mungekey munge slurmctld slurmd sinfo; do
    command -v "$tool" >/dev/null || die "$tool is not installed (Debian: slurmctld slurmd slurm-client munge)"
  done
  [ "$(id -u)" -eq 0 ] || die "must run as root: the daemons run as SlurmUser=root"
  dir=$(mktemp -d "${TMPDIR:-/tmp}/richnull-slurm.XXXXXX")
  [[ $dir != *[[:space:]]* ]] || die "slurm.conf cannot hold the folder name '$dir'"
  # Whatever fails from here on shows the daemons' logs and leaves nothing behind.
  trap 'tail -n 20 "$dir"/log/* >&2 2>/dev/null; stop "$dir" >/dev/null 2>&1' EXIT
  mkdir "$dir"/{munge,state,spool,log,run,pids}
  # munged wants its socket's folders open to everyone; the key itself stays 0600.
  chmod 755 "$dir" "$dir/munge"
  write_config "$dir"
  export SLURM_CONF=$dir/slurm.conf

  mungekey --create --keyfile="$dir/munge/munge.key"
  launch "$dir" munged munged --foreground --socket="$dir/munge/munge.socket.2" \
    --key-file="$dir/munge/munge.key" --pid-file="$dir/run/munged.pid" \
    --log-file="$dir/log/munged.log" --seed-file="$dir/munge/munged.seed"
  wait_for "$dir" "munge credential" munge_works "$dir/munge/munge.socket.2"

  launch "$dir" slurmctld slurmctld -D -f "$SLURM_CONF"
  launch "$dir" slurmd slurmd -D -N localhost -f "$SLURM_CONF"
  wait_for "$dir" "idle node" node_idle
  trap - EXIT
  echo "$dir"
}

stop() {
  local dir=${1:-} name pid deadline
  [ -n "$dir" ] || usage
  [ -d "$dir/pids" ] || die "$dir is no folder made by '$0 start'"
  export SLURM_CONF=$dir/slurm.conf
  # Jobs still running would leave their slurmstepd behind once slurmd is gone.
  if alive "$dir" slurmctld; then
    timeout 10 scancel --user="$(id -un)" 2>/dev/null || true
    deadline=$((SECONDS + stop_timeout))
    while [ -n "$(timeout 10 squeue -h -o %i 2>/dev/null)" ] && [ $SECONDS -lt $deadline ]; do
      sleep 0.2
    done
  fi
  for name in slurmd slurmctld munged; do
    alive "$dir" "$name" || continue
    pid=$(cat "$dir/pids/$name")
    kill -TERM "$pid" 2>/dev/null || true
    deadline=$((SECONDS + stop_timeout))
    while alive "$dir" "$name" && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
    if alive "$dir" "$name"; then kill -KILL "$pid" 2>/dev/null || true; fi
  done
  rm -rf "$dir"
}

case ${1:-} in
  start) [ $# -eq 1 ] || usage; start ;;
  stop) [ $# -eq 2 ] || usage; stop "$2" ;;
  *) usage ;;
esac
