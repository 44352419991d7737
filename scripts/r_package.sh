#!/usr/bin/env bash
# Assembles the R package from r/ and the core sources its glue includes, then builds
# its source tarball. The core is copied, never kept twice in git: the glue's quoted
# includes are followed from file to file through src/binding, src/data, src/random,
# src/results, src/sampling, src/summary and src/tables, each header bringing its .cpp
# along, and the objects of
# the copied sources are written into src/Makevars.in (configure makes src/Makevars).
# Usage: scripts/r_package.sh OUT_DIR     -> OUT_DIR/richnull/ and OUT_DIR/richnull_VERSION.tar.gz
# Needs R with Rcpp, knitr and markdown (scripts/setup.sh installs them).
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 OUT_DIR" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)
pkg=$out/richnull

rm -rf "$pkg"
mkdir -p "$pkg"
cp -R "$root/r/." "$pkg/"
rm -rf "$pkg/bench"

core_objects=()
queue=("$pkg"/src/*.cpp "$pkg"/src/*.h)
while [ ${#queue[@]} -gt 0 ]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  for header in $(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file"); do
    case $header in
      binding/* | data/* | random/* | results/* | sampling/* | summary/* | tables/*) ;;
      *) continue ;;
    esac
    # A header whose sources are not named after it (the bindings' entry point) brings
    # the sources of its folder that include it.
    sources=("${header%.h}.cpp")
    if [ ! -f "$root/src/${sources[0]}" ]; then
      mapfile -t sources < <(cd "$root/src" && grep -l "^#include \"$header\"" "$(dirname "$header")"/*.cpp)
    fi
    for source in "$header" "${sources[@]}"; do
      [ -f "$root/src/$source" ] && [ ! -e "$pkg/src/$source" ] || continue
      mkdir -p "$(dirname "$pkg/src/$source")"
      cp "$root/src/$source" "$pkg/src/$source"
      queue+=("$pkg/src/$source")
      [[ $source == *.cpp ]] && core_objects+=("${source%.cpp}.o")
    done
  done
done

# The R side of the exported glue functions, and their registration.
Rscript -e 'invisible(Rcpp::compileAttributes(commandArgs(TRUE)[1]))' "$pkg"

glue_objects=()
for source in "$pkg"/src/*.cpp; do
  name=$(basename "$source")
  glue_objects+=("${name%.cpp}.o")
done
objects=$(printf '%s\n' "${glue_objects[@]}" "${core_objects[@]}" | sort | tr '\n' ' ')
sed "s|@objects@|${objects% }|" "$root/r/src/Makevars.in" >"$pkg/src/Makevars.in"

# The vignette is built here, which installs the package into a temporary library.
(cd "$out" && MAKEFLAGS=${MAKEFLAGS:--j2} R CMD build --no-manual richnull >"$out/build.log" 2>&1) ||
  { cat "$out/build.log" >&2; exit 1; }
version=$(sed -n 's/^Version: *//p' "$pkg/DESCRIPTION")
echo "$out/richnull_$version.tar.gz"
