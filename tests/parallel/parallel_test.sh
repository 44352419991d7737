#!/usr/bin/env bash
# Runs the README's GNU parallel recipe as written, in a temporary folder with the
# examples beside it and RICHNULL_BATCH's folder on PATH, and checks that the joined
# parts are byte for byte the single run at the same seed.
# Usage: parallel_test.sh RICHNULL_BATCH SOURCE_DIR
set -euo pipefail
batch=$(realpath "$1")
source=$(realpath "$2")

if ! command -v parallel >/dev/null; then
  echo "SKIP: GNU parallel is not installed (Debian: parallel; see scripts/setup.sh)"
  exit 0
fi

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

recipe=$(grep -m 1 '^seq [0-9]* | parallel .* richnull-batch ' "$source/README.md") || fail "no recipe in README.md"
# As many parts at a time as cores, each on one thread: never more threads than cores.
[[ $recipe == *'parallel -j "$(nproc)" '*' -j 1 '* ]] || fail "the recipe does not bound its threads: $recipe"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$source/examples" "$work/examples"
cd "$work"
PATH=$(dirname "$batch"):$PATH timeout 120 bash -c "$recipe" >recipe.out 2>&1 || fail "the recipe failed: $(cat recipe.out)"

# The recipe's own run, in one piece.
parts=$(sed -n 's/^seq \([0-9]*\) .*/\1/p' <<<"$recipe")
args=$(sed -n 's/.* richnull-batch \(.*\) --part .*/\1/p' <<<"$recipe")
# shellcheck disable=SC2086 # the recipe's options are words
"$batch" $args examples/meadow.txt single.txt 2>/dev/null
cmp single.txt null.txt || fail "the $parts parts joined differ from a single run"
[ "$(ls null.part*.txt | wc -l)" -eq "$parts" ] || fail "not $parts part files"
echo "PASS: the README's GNU parallel recipe gives the single run's results"
