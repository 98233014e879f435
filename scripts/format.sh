#!/usr/bin/env bash
# Formats every tracked or new (not ignored) C++ source and header with the root .clang-format.
# Usage: scripts/format.sh           rewrite the files in place
#        scripts/format.sh --check   change nothing; fail and list the files that differ
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

check=0
case "${1:-}" in
  --check) check=1 ;;
  "") ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

mapfile -d '' files < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h')
[ ${#files[@]} -eq 0 ] && exit 0

if [ $check -eq 1 ]; then
  if ! printf '%s\0' "${files[@]}" | xargs -0 -n 64 clang-format --dry-run --Werror; then
    echo "Some sources are not formatted; run scripts/format.sh" >&2
    exit 1
  fi
else
  printf '%s\0' "${files[@]}" | xargs -0 -n 64 clang-format -i
fi
