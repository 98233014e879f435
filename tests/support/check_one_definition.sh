#!/usr/bin/env bash
# Fails when a symbol of ours is defined in more than one of the given shared libraries and
# programs: each would keep its own copy of a registry, singleton or table, and which one a
# caller reaches would depend on the load order.
# Usage: check_one_definition.sh <library or program>...
set -euo pipefail
for file in "$@"; do
  # Functions and data of our namespace and our compiled-in resources, defined and not weak.
  nm --defined-only --extern-only "$file" | awk -v f="$(basename "$file")" \
    '$2 ~ /^[TDBR]$/ && $3 ~ /^_ZN?K?4kesp|qInitResources_/ {print $3, f}'
done | sort -u | awk '
  { count[$1]++; where[$1] = where[$1] " " $2 }
  END {
    bad = 0
    for (s in count) if (count[s] > 1) { print "defined more than once: " s " in" where[s]; bad = 1 }
    exit bad
  }'
