#!/usr/bin/env bash
# The static checks: clang-tidy (.clang-tidy) and cppcheck over the program's sources in
# src/, and clang-format (.clang-format) over every C++ file of src/, tests/, bench/,
# fuzz/ and r/ (the R package's glue). Prints every finding and exits with status 1 if
# there was any.
#
# clang-tidy needs a configured build tree for its compile_commands.json:
#   cmake --preset release && scripts/static-checks.sh            # uses build/release
#   scripts/static-checks.sh /path/to/other/build
# The tools come from scripts/setup.sh.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
jobs=${JOBS:-2}

for tool in clang-tidy cppcheck clang-format; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: run scripts/setup.sh as root" >&2; exit 2; }
done
if [ ! -f "$build/compile_commands.json" ]; then
  echo "no $build/compile_commands.json: configure first, e.g. cmake --preset release" >&2
  exit 2
fi

failed=()

echo "== clang-tidy"
# Every translation unit under src/; the headers of src/ are checked through them.
if ! git ls-files -z 'src/*.cpp' | xargs -0 -r -P "$jobs" -n 4 clang-tidy -p "$build" --quiet 2>/dev/null; then
  failed+=(clang-tidy)
fi

echo "== cppcheck"
if ! cppcheck --std=c++20 --language=c++ --enable=warning,style,performance,portability \
  --inline-suppr --suppressions-list=.cppcheck-suppressions --error-exitcode=1 --quiet -j "$jobs" -I src src/; then
  failed+=(cppcheck)
fi

echo "== clang-format"
if ! git ls-files -z 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h' \
  'r/*.cpp' 'r/*.h' |
  xargs -0 -r clang-format --dry-run --Werror; then
  failed+=(clang-format)
fi

if [ ${#failed[@]} -gt 0 ]; then
  echo "static checks failed: ${failed[*]}" >&2
  exit 1
fi
echo "static checks passed"
