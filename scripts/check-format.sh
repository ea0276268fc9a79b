#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from what clang-format makes of it (.clang-format at the root).
# Fix with: clang-format -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -- '*.h' '*.cpp')
report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! clang-format --dry-run --Werror "${files[@]}" 2> "$report"; then
    grep -oE '^[^ :]+\.(h|cpp):[0-9]+:[0-9]+: error' "$report" | cut -d: -f1 | sort -u | sed 's/^/not formatted: /'
    echo "check-format: run clang-format -i on the files above"
    exit 1
fi
echo "check-format: ${#files[@]} files formatted"
