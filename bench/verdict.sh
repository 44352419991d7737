# The verdict on one figure against its target, for bench/figures.sh:
#   verdict NAME SHOWN VALUE TARGET
# prints NAME, the figure as SHOWN, the target and "met" or "missed", judged on VALUE.
# TARGET is ">= x", "<= x", "< x", "> x" or "a..b" (from a to b).
verdict() {
  local name=$1 shown=$2 value=$3 target=$4 result=missed
  if awk -v v="$value" -v t="$target" 'BEGIN {
      if (v !~ /^-?[0-9.]+$/) exit 1
      n = split(t, p, " ")
      if (n == 1 && split(t, r, /\.\./) == 2) exit !(v + 0 >= r[1] + 0 && v + 0 <= r[2] + 0)
      if (p[1] == ">=") exit !(v + 0 >= p[2] + 0)
      if (p[1] == "<=") exit !(v + 0 <= p[2] + 0)
      if (p[1] == "<") exit !(v + 0 < p[2] + 0)
      if (p[1] == ">") exit !(v + 0 > p[2] + 0)
      exit 1
    }'; then
    result=met
  fi
  printf '%-30s %-28s target %-12s %s\n' "$name" "$shown" "$target" "$result"
}
