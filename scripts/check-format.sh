#!/usr/bin/env bash
# Checks every tracked .h and .cpp file against .clang-format and names the
# ones that differ; with --fix, formats them in place instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if ! command -v clang-format > /dev/null; then
	echo "check-format: clang-format is not installed (scripts/install-deps.sh)" >&2
	exit 1
fi

files=()
while IFS= read -r -d '' file; do
	files+=("$file")
done < <(git ls-files -z -- '*.h' '*.cpp')

if [ "${1:-}" = "--fix" ]; then
	clang-format -i "${files[@]}"
	exit 0
fi

wrong=()
for file in "${files[@]}"; do
	if ! clang-format --dry-run --Werror "$file" > /dev/null 2>&1; then
		wrong+=("$file")
	fi
done
if [ ${#wrong[@]} -ne 0 ]; then
	echo "check-format: not formatted as .clang-format says ($(clang-format --version)):" >&2
	printf '  %s\n' "${wrong[@]}" >&2
	echo "check-format: bash scripts/check-format.sh --fix formats them" >&2
	exit 1
fi
echo "check-format: ${#files[@]} files formatted"
