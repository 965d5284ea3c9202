#!/usr/bin/env bash
# check-format.sh: every C++ source of the tree matches .clang-format.
# With --fix, rewrites the files that do not.
set -euo pipefail
cd "$(dirname "$0")/.."
cf=$(command -v clang-format-14 || command -v clang-format || true)
if [[ -z "$cf" ]]; then
  echo "check-format: clang-format not found (package clang-format-14)" >&2
  exit 1
fi
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.c')
if [[ "${1:-}" == "--fix" ]]; then
  "$cf" -i "${files[@]}"
  exit 0
fi
log=$(mktemp)
if "$cf" --dry-run --Werror "${files[@]}" 2>"$log"; then
  rm -f "$log"
  echo "check-format: ${#files[@]} files formatted"
  exit 0
fi
grep -E '^[^ ].*: (error|warning):' "$log" | sed 's/:[0-9]*:[0-9]*:.*//' | sort -u | sed 's/^/  not formatted: /' >&2
rm -f "$log"
echo "check-format: run bash scripts/check-format.sh --fix" >&2
exit 1
