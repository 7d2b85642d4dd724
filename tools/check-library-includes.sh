#!/usr/bin/env bash
# Every header the library includes with quotes must be its own or the platform contract's: the
# library never depends on the embedded platform's headers, so a host can link it to its own.
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
lib="$root/QORObjectUtilities"
status=0
while IFS= read -r line; do
  file="${line%%:*}"
  header=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$line")
  if [[ ! -f "$lib/PublicInterfaces/$header" && ! -f "$lib/PlatformInterfaces/$header" &&
        ! -f "$lib/QORUtSpecUtilities.m/src/$header" ]]; then
    echo "$file includes \"$header\", which is neither the library's nor the platform contract's"
    status=1
  fi
done < <(grep -rHn '#include "' "$lib" --include='*.h' --include='*.cpp')
exit $status
