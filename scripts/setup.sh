#!/usr/bin/env bash
# Installs what the build and the checks need on a fresh Debian machine. Safe to run again.
set -euo pipefail

packages=(cmake g++ clang libgtest-dev libgmock-dev libbenchmark-dev libclang-rt-14-dev libcli11-dev libpcg-cpp-dev dpkg-dev file groff-base man-db clang-tidy clang-format cppcheck lintian librsvg2-bin)
# For the tests of a run split into parts: the Slurm job array on a cluster the test
# starts itself, and the GNU parallel recipe. Without recommends: Slurm's would add
# thirty packages of optional plugins (accounting databases, profiling, IPMI, GPUs).
split_packages=(slurmctld slurmd slurm-client munge parallel)

missing() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

mapfile -t missing_packages < <(missing "${packages[@]}")
mapfile -t missing_split < <(missing "${split_packages[@]}")
if [ $((${#missing_packages[@]} + ${#missing_split[@]})) -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing_packages[*]} ${missing_split[*]} (run this script as root to install them)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  if [ ${#missing_packages[@]} -gt 0 ]; then
    apt-get install -y -q "${missing_packages[@]}"
  fi
  if [ ${#missing_split[@]} -gt 0 ]; then
    apt-get install -y -q --no-install-recommends "${missing_split[@]}"
  fi
fi
