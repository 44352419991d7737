#!/usr/bin/env bash
# Runs every marked shell example of README.md and the manual pages as written and
# compares what it prints with what the text shows. Marked examples are the ```console
# blocks of the README and, in a manual page, the .EX block after a line `.\" example`.
# In a block, a line starting with "$ " is a command (a line ending in \ goes on with
# the next), and the lines up to the next command are its output, standard output and
# standard error together. Each block runs in a fresh temporary folder holding a copy of
# examples/, with the built programs first on PATH.
# Usage: doc_examples_test.sh SOURCE_DIR PROGRAM_DIR...
set -uo pipefail
source=$1
shift
for dir in "$@"; do PATH="$(cd "$dir" && pwd):$PATH"; done
export PATH
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "file<TAB>block<TAB>line" for every line of every marked block.
{
  awk -v f=README.md '/^```console$/ { inside = 1; n++; next } inside && /^```/ { inside = 0; next }
    inside { print f "\t" n "\t" $0 }' "$source/README.md"
  for page in "$source"/doc/*.1; do
    # The roff escapes the examples use, turned back into what the reader types and sees.
    awk -v f="$(basename "$page")" '/^\.\\" example$/ { marked = 1; next }
      marked && /^\.EX/ { inside = 1; marked = 0; n++; next } inside && /^\.EE/ { inside = 0; next }
      inside { print f "\t" n "\t" $0 }' "$page" |
      sed -e 's/\\f[BIPR]//g' -e 's/\\&//g' -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" -e 's/\\(dq/"/g' -e 's/\\e/\\/g'
  done
} >"$work/lines"

# Splits the lines into one folder per block with cmd.N and out.N per command.
awk -F'\t' -v root="$work/blocks" '
  { block = $1 "." $2; line = $0; sub(/^[^\t]*\t[^\t]*\t/, "", line) }
  block != last { last = block; k = 0; more = 0; system("mkdir -p \"" root "/" block "\"") }
  more { print line >> (root "/" block "/cmd." k); more = line ~ /\\$/; next }
  line ~ /^\$ / { k++; sub(/^\$ /, "", line); print line > (root "/" block "/cmd." k); printf "" > (root "/" block "/out." k)
                  more = line ~ /\\$/; next }
  k > 0 { print line >> (root "/" block "/out." k) }' "$work/lines"

status=0
count=0
for block in "$work"/blocks/*; do
  name=$(basename "$block")
  run="$work/run.$name"
  mkdir -p "$run"
  cp -r "$source/examples" "$run/"
  for cmd in "$block"/cmd.*; do
    k=${cmd##*.}
    (cd "$run" && timeout 300 bash -c "$(cat "$cmd")") >"$block/got.$k" 2>&1
    count=$((count + 1))
    if ! diff -u "$block/out.$k" "$block/got.$k" >"$block/diff.$k"; then
      echo "FAIL: $name, command $k: $(head -n 1 "$cmd")" >&2
      cat "$block/diff.$k" >&2
      status=1
    fi
  done
done
[ "$count" -gt 0 ] || { echo "FAIL: no marked examples found" >&2; exit 1; }

# The runtime table is quoted alike wherever it stands: the same rows in the README's
# Markdown and in richnull(1)'s tbl table.
readme_rows=$(grep -E '^\| `examples/[a-z]+\.txt` \| [0-9]' "$source/README.md" |
  sed -E -e 's/^\| `examples\/([^`]*)` \| /\1@/' -e 's/ \| /@/g' -e 's/ \|$//')
page_rows=$(grep -E '^[a-z]+\.txt@[0-9]' "$source/doc/richnull.1")
if [ -z "$readme_rows" ] || [ "$readme_rows" != "$page_rows" ]; then
  echo "FAIL: the runtime tables of README.md and doc/richnull.1 differ:" >&2
  diff <(echo "$readme_rows") <(echo "$page_rows") >&2
  status=1
fi
[ $status -eq 0 ] && echo "$count example commands run as documented"
exit $status
