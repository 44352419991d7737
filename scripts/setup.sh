#!/usr/bin/env bash
# Installs what the build and the checks need on a fresh Debian machine. Safe to run again.
set -euo pipefail

packages=(cmake g++ clang libgtest-dev libgmock-dev libbenchmark-dev libclang-rt-14-dev libcli11-dev libpcg-cpp-dev dpkg-dev file groff-base man-db clang-tidy clang-format cppcheck lintian librsvg2-bin)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]} (run this script as root to install them)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q "${missing[@]}"
fi
