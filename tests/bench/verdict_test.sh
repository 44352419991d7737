#!/usr/bin/env bash
# The verdicts of bench/figures.sh: each target judged met or missed, at and around its
# bounds, and a figure that is not a number (a failed measurement) missed.
set -uo pipefail
source "$(dirname "$0")/../../bench/verdict.sh"
status=0
# value target verdict
while read -r value target expected; do
  target=${target//_/ }
  line=$(verdict figure "$value" "$value" "$target")
  if [ "${line##* }" != "$expected" ]; then
    echo "FAIL: $value against '$target' gave '${line##* }', expected $expected" >&2
    status=1
  fi
done <<'CASES'
3.5 >=_3.5 met
3.49 >=_3.5 missed
4.1 >=_3.5 met
1.15 <=_1.15 met
1.16 <=_1.15 missed
7.9 <_8 met
8.0 <_8 missed
0.85 0.85..1.15 met
1.15 0.85..1.15 met
1.2 0.85..1.15 missed
0.8 0.85..1.15 missed
nan <=_1.15 missed
- <_8 missed
CASES
[ $status -eq 0 ] && echo "verdicts checked"
exit $status
