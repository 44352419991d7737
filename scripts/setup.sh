#!/usr/bin/env bash
# Installs what the build and the checks need on a fresh Debian machine. Safe to run again.
set -euo pipefail

packages=(cmake g++ clang libgtest-dev libgmock-dev libbenchmark-dev libclang-rt-14-dev libcli11-dev libpcg-cpp-dev dpkg-dev file groff-base man-db clang-tidy clang-format cppcheck lintian librsvg2-bin)
# The R package: R and its headers, Rcpp, testthat and vegan for its tests, and
# checkbashisms (devscripts), with which R CMD check reads the package's configure script.
# Without their recommendations, which would bring in hundreds of R packages it never uses.
r_packages=(r-base-dev r-cran-rcpp r-cran-testthat r-cran-vegan devscripts)

missing_of() {
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}
mapfile -t missing < <(missing_of "${packages[@]}")
mapfile -t r_missing < <(missing_of "${r_packages[@]}")
if [ $((${#missing[@]} + ${#r_missing[@]})) -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]} ${r_missing[*]} (run this script as root to install them)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  [ ${#missing[@]} -eq 0 ] || apt-get install -y -q "${missing[@]}"
  [ ${#r_missing[@]} -eq 0 ] || apt-get install -y -q --no-install-recommends "${r_missing[@]}"
fi
