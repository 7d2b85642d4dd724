#!/usr/bin/env bash
# Checks that the tracked C++ files are formatted as .clang-format says (clang-format 14), without
# changing any file. Prints the places that differ, then their count per file; fails if any.
#   tools/check-format.sh [--include-untracked]   also check new files git does not track yet
#                                                  (those it ignores stay out)
# To format a file in place: clang-format-14 -i FILE.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

format=clang-format-14
if ! command -v "$format" >/dev/null; then
  apt-get install -y clang-format-14 || { apt-get update && apt-get install -y clang-format-14; }
fi

patterns=('*.h' '*.hpp' '*.hh' '*.cpp' '*.cc' '*.cxx')
listing=(git ls-files --cached)
if [[ ${1:-} == --include-untracked ]]; then
  listing+=(--others --exclude-standard)
elif [[ $# -gt 0 ]]; then
  echo "usage: $0 [--include-untracked]" >&2
  exit 2
fi
mapfile -t files < <("${listing[@]}" -- "${patterns[@]}" | sort -u)
# A tracked file deleted in the work tree is not there to check.
existing=()
for file in "${files[@]}"; do [[ -f $file ]] && existing+=("$file"); done
if [[ ${#existing[@]} -eq 0 ]]; then
  echo "check-format: no C++ files found" >&2
  exit 1
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
printf '%s\0' "${existing[@]}" | xargs -0 "$format" --style=file --dry-run -Werror >"$log" 2>&1 || status=$?
if [[ $status -eq 0 ]]; then
  echo "check-format: ${#existing[@]} files, all formatted"
  exit 0
fi
cat "$log"
echo
if grep -qE ': error: code should be clang-formatted' "$log"; then
  echo "check-format: places to reformat, per file (clang-format-14 -i FILE fixes them):"
  grep -E ': error: code should be clang-formatted' "$log" | sed -E 's|:[0-9]+:[0-9]+: .*||' | sort | uniq -c
fi
exit 1
