#!/usr/bin/env bash
# rackweave-panels end to end: `list` gives one line for each of the factory's
# 95 codes, in order, naming the class it built, which is the code's own;
# only the two models the parameter table has no group for get none ("-").
# `dump` of a code the table has only as a later instance builds that one.
#   panels-tool-test.sh <rackweave-panels binary>
set -euo pipefail
tool="$1"
fail() { echo "panels-tool-test: $*" >&2; exit 1; }

without_panel=" LG_AR1 CH_KOMP "
list=$("$tool" list) || fail "list exited with $?"
count=0 wrong=()
while read -r number code class rest; do
  count=$((count + 1))
  expected="$code"
  [[ "$without_panel" == *" $code "* ]] && expected="-"
  if [ "$number" != "$count" ] || [ "$class" != "$expected" ] || [ -n "$rest" ]; then
    wrong+=("line $count: '$number $code $class${rest:+ $rest}', expected '$count $code $expected'")
  fi
done <<< "$list"
[ "$count" -eq 95 ] || fail "list gave $count lines, not 95"
[ ${#wrong[@]} -eq 0 ] || fail "list: $(printf '\n  %s' "${wrong[@]}")"

dump=$("$tool" dump RND_542) || fail "dump RND_542 exited with $?"
grep -q '"class": "RND_542"' <<< "$dump" || fail "dump RND_542 names no RND_542 panel: $(head -c 300 <<< "$dump")"
echo "panels-tool-test: $count codes listed, each with its class; dump RND_542 builds its panel"
