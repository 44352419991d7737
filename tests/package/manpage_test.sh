#!/usr/bin/env bash
# Renders a manual page, its tables through tbl, with every groff warning on; any output
# at all is a fault.
# Usage: manpage_test.sh PAGE...
set -euo pipefail
status=0
for page in "$@"; do
  warnings=$(LC_ALL=C.UTF-8 groff -t -ww -z -man "$page" 2>&1) || status=1
  if [ -n "$warnings" ]; then
    echo "$page:" >&2
    echo "$warnings" >&2
    status=1
  fi
done
exit $status
