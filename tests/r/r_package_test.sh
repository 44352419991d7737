#!/usr/bin/env bash
# Builds the R package's tarball, checks it with R CMD check --as-cran, which installs it
# into a library of its own and runs its examples, its testthat tests and its vignette,
# then runs the repeatability check of the README on the installed package. Fails on any
# ERROR, WARNING or NOTE but the new submission's; exits 77 (skipped) when R or the
# packages needed to build it are missing.
# Usage: r_package_test.sh RICHNULL_BATCH_BINARY
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
batch=$(realpath "$1")

if ! command -v Rscript >/dev/null; then
  echo "SKIPPED: R is not installed (scripts/setup.sh installs it with the packages the check needs)"
  exit 77
fi
for package in Rcpp testthat knitr markdown; do
  if ! Rscript -e "quit(status = !requireNamespace('$package', quietly = TRUE))" >/dev/null 2>&1; then
    echo "SKIPPED: the R package $package is not installed (scripts/setup.sh installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# R compiles the package twice, to build the vignette and to check the tarball: with
# ccache and a cache of this run's own, the second compile finds every object made.
if command -v ccache >/dev/null; then
  printf 'CXX20 = ccache %s\n' "$(R CMD config CXX20)" >"$work/Makevars"
  export R_MAKEVARS_USER="$work/Makevars" CCACHE_DIR="$work/ccache" CCACHE_NOHASHDIR=1
fi
tarball=$(bash "$root/scripts/r_package.sh" "$work")
echo "built $(basename "$tarball")"

# No network: the remote parts of the incoming checks, the clock and the timestamps
# against a time server, and the spelling are left out, and the dependency checks look
# into a repository of no packages instead of the site's.
mkdir -p "$work/repo/src/contrib"
: >"$work/repo/src/contrib/PACKAGES"
printf 'options(repos = c(CRAN = "file://%s/repo"))\n' "$work" >"$work/Rprofile.site"
# The generator's headers come with the package: they must be those the command line is
# built with, and the package must build without the system's. When this shell may make
# a mount namespace of its own (as root, or through a user namespace), the check runs in
# one where each system copy is covered by a header that stops the compiler.
hide=()
for header in "$root"/r/src/pcg/*.hpp; do
  system_header=/usr/include/$(basename "$header")
  [ -f "$system_header" ] || continue
  cmp -s "$header" "$system_header" ||
    { echo "FAIL: r/src/pcg/$(basename "$header") differs from $system_header" >&2; exit 1; }
  hide+=("$system_header")
done
printf '#error "the system'"'"'s pcg-cpp header was used instead of the package'"'"'s"\n' >"$work/hidden.hpp"
isolate=()
namespace=(unshare --mount)
[ "$(id -u)" -eq 0 ] || namespace+=(--map-root-user)
if [ ${#hide[@]} -gt 0 ] && "${namespace[@]}" true 2>/dev/null; then
  isolate=("${namespace[@]}" sh -c
    'for h in "$@"; do shift; [ "$h" = -- ] && break; mount --bind "$0" "$h" || exit 1; done; exec "$@"'
    "$work/hidden.hpp" "${hide[@]}" --)
  echo "checking with the system's pcg-cpp headers hidden: ${hide[*]}"
else
  echo "NOTE: no mount namespace here: the check runs with the system's pcg-cpp headers in reach"
fi
status=0
(cd "$work" && "${isolate[@]}" env MAKEFLAGS=-j2 RICHNULL_BATCH_BINARY="$batch" R_PROFILE="$work/Rprofile.site" \
  _R_CHECK_CRAN_INCOMING_REMOTE_=false _R_CHECK_CRAN_INCOMING_USE_ASPELL_=false \
  _R_CHECK_FUTURE_FILE_TIMESTAMPS_=false _R_CHECK_SYSTEM_CLOCK_=false _R_CHECK_TESTS_NLINES_=0 \
  R CMD check --no-manual --as-cran "$tarball" >"$work/check.log" 2>&1) || status=$?
check_dir=$work/richnull.Rcheck
cat "$work/check.log"
if [ -f "$check_dir/tests/testthat.Rout" ]; then
  grep -E '^\[ FAIL [0-9]+ \| WARN [0-9]+ \| SKIP [0-9]+ \| PASS [0-9]+ \]' "$check_dir/tests/testthat.Rout" | tail -n 1
  sed -n '/Skipped tests/,/^\[ FAIL/p' "$check_dir/tests/testthat.Rout"
fi
[ "$status" -eq 0 ] || { echo "FAIL: R CMD check exited with status $status" >&2; exit 1; }
if grep -qE '^Status: .*(ERROR|WARNING)' "$work/check.log"; then
  echo "FAIL: R CMD check found an ERROR or a WARNING" >&2
  exit 1
fi
notes=$(grep -E '^\* checking .* NOTE$' "$work/check.log" | grep -v 'CRAN incoming feasibility' || true)
[ -z "$notes" ] || { echo "FAIL: R CMD check found a NOTE: $notes" >&2; exit 1; }

# The installed package as a user meets it: set.seed() repeats a run.
if Rscript -e "quit(status = !requireNamespace('vegan', quietly = TRUE))" >/dev/null 2>&1; then
  R_LIBS="$check_dir" Rscript -e 'library(richnull); data(BCI, package = "vegan"); set.seed(1);
    x <- null_richness(BCI, iterations = 1000); set.seed(1);
    stopifnot(identical(x, null_richness(BCI, iterations = 1000)))' ||
    { echo "FAIL: set.seed() did not repeat a run of the installed package" >&2; exit 1; }
fi
echo "R package checked"
