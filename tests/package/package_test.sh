#!/usr/bin/env bash
# Builds the Debian package from a configured and built tree, checks its control fields,
# runs lintian on it and checks its file list, unpacks it with dpkg-deb and runs the
# unpacked programs on the example data files the package ships.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack -G DEB"; }
shopt -s nullglob
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one .deb, found ${#debs[@]}"
deb=${debs[0]}

[ "$(dpkg-deb -f "$deb" Package)" = richnull ] || fail "Package: $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Section)" = science ] || fail "Section: $(dpkg-deb -f "$deb" Section)"
# Filled in by dpkg-shlibdeps from the libraries the programs link against.
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libc6* && $depends == *libstdc++6* ]] || fail "Depends: '$depends'"

# Debian's own checks: no error and no warning.
if command -v lintian >/dev/null; then
  timeout 300 lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
  if grep -E '^[EW]: ' "$work/lintian.log" >&2; then fail "lintian reports errors or warnings"; fi
else
  echo "SKIP lintian: not installed (Debian package lintian, see scripts/setup.sh)" >&2
fi

# Exactly the programs, their compressed manual pages, the README, the copyright, the
# compressed changelog and the examples: no libraries, headers, tests or benchmarks.
dpkg-deb -x "$deb" "$work/root"
{
  echo ./usr/bin/richnull
  echo ./usr/share/man/man1/richnull.1.gz
  echo ./usr/share/doc/richnull/README
  echo ./usr/share/doc/richnull/copyright
  echo ./usr/share/doc/richnull/changelog.gz
  for f in "$source"/examples/*.txt "$source"/examples/*.csv; do echo "./usr/share/doc/richnull/$(basename "$f")"; done
  if [ -e "$build/src/batch/richnull-batch" ]; then
    echo ./usr/bin/richnull-batch
    echo ./usr/share/man/man1/richnull-batch.1.gz
  fi
} | sort >"$work/expected"
(cd "$work/root" && find . -type f -o -type l) | sort >"$work/actual"
diff -u "$work/expected" "$work/actual" || fail "package contents differ from the list above"

# The unpacked program, in a folder of its own, on each example data file: the report,
# exit status 0, a header and 10000 rows with one field per sample and group.
# file, samples, groups, species, individuals
examples=("meadow.txt 12 3 40 1143" "small.txt 6 2 12 63")
mkdir -p "$work/run/examples"
cp "$work/root/usr/share/doc/richnull/"*.txt "$work/run/examples/"
for example in "${examples[@]}"; do
  read -r file samples groups species individuals <<<"$example"
  cd "$work/run"
  rm -f out.txt
  status=0
  printf 'examples/%s\nout.txt\n' "$file" | "$work/root/usr/bin/richnull" >console.txt 2>errors.txt || status=$?
  [ "$status" -eq 0 ] || fail "$file: exit status $status, errors: $(cat errors.txt)"
  [ ! -s errors.txt ] || fail "$file: wrote on standard error: $(cat errors.txt)"
  grep -qxF "$species  species read from file." console.txt || fail "$file: no species count $species"
  grep -qxF "total abundance for all species combined is $individuals" console.txt ||
    fail "$file: no total $individuals"
  [ "$(wc -l <out.txt)" -eq 10001 ] || fail "$file: $(wc -l <out.txt) lines in out.txt"
  header=$(for ((i = 1; i <= samples; i++)); do printf 'SAMPLE_%d ' "$i"; done
    for ((j = 1; j <= groups; j++)); do printf 'GROUP_%d ' "$j"; done)
  [ "$(head -n 1 out.txt)" = "$header" ] || fail "$file: header '$(head -n 1 out.txt)'"
  awk -v n=$((samples + groups)) 'NR > 1 && (NF != n || !/^([0-9]+ )+$/) { bad = NR } END { exit bad > 0 }' out.txt ||
    fail "$file: a row without $((samples + groups)) fields each followed by a blank"
done

# The companion program, when the package has it.
if [ -x "$work/root/usr/bin/richnull-batch" ]; then
  cd "$work/run"
  "$work/root/usr/bin/richnull-batch" -q -n 100 -s 1 examples/meadow.txt batch.txt 2>errors.txt ||
    fail "richnull-batch: exit status $?, errors: $(cat errors.txt)"
  [ "$(wc -l <batch.txt)" -eq 101 ] || fail "richnull-batch: $(wc -l <batch.txt) lines"
fi
echo "package $(basename "$deb") checked"
