#!/usr/bin/env bash
# Checks that a plug-in library's dynamic symbol table defines exactly the
# entry points named, so that nothing else of it can bind to another
# library's code in the host's process, nor another's to it. Local entries
# (the linker keeps one for a thread-local variable) bind nothing and do not
# count; global, weak and unique ones do.
#   check-exports.sh <library> <entry point>...
set -euo pipefail
library="$1"; shift
expected=$(printf '%s\n' "$@" | sort -u)
actual=$(readelf --dyn-syms --wide "$library" \
  | awk '$5 ~ /^(GLOBAL|WEAK|UNIQUE)$/ && $7 != "UND" { sub(/@.*/, "", $8); print $8 }' | sort -u)
extra=$(comm -13 <(echo "$expected") <(echo "$actual"))
missing=$(comm -23 <(echo "$expected") <(echo "$actual"))
if [ -n "$extra" ] || [ -n "$missing" ]; then
  echo "$library exports $(echo "$actual" | grep -c .) symbols; expected exactly: $*"
  [ -z "$missing" ] || echo "missing: $missing"
  if [ -n "$extra" ]; then
    echo "$(echo "$extra" | wc -l) more, among them:"
    echo "$extra" | head -n 20 | c++filt | sed 's/^/  /'
  fi
  exit 1
fi
echo "$library exports exactly: $*"
