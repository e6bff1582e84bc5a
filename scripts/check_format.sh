#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format (Debian's, with the
# root .clang-format) makes of it, naming each file. `--fix` formats them instead.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files '*.h' '*.cpp' '*.cc')
if [ "${1:-}" = "--fix" ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 16 clang-format -i
  exit 0
fi

report=$(printf '%s\0' "${files[@]}" |
  xargs -0 -P "$(nproc)" -n 16 clang-format --dry-run -Werror 2>&1 || true)
bad=$(printf '%s\n' "$report" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$bad" ] || printf '%s\n' "$report" | grep -q .; then
  if [ -z "$bad" ]; then printf '%s\n' "$report"; exit 1; fi
  echo "check_format: these files differ from clang-format (scripts/check_format.sh --fix):"
  printf '  %s\n' $bad
  exit 1
fi
echo "check_format: ${#files[@]} files formatted"
