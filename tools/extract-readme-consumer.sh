#!/usr/bin/env bash
# Prints the README's complete consumer: the ```cpp block that follows the README's line
# "<!-- complete consumer -->", exactly as it stands. Fails when there is no such block, so a
# README edit cannot drop the consumer from CI unnoticed.
#   tools/extract-readme-consumer.sh [README]    (default: the README.md of this tree)
set -euo pipefail
readme=${1:-$(cd "$(dirname "$0")/.." && pwd)/README.md}
awk '
  /^<!-- complete consumer -->$/ { marked = 1; next }
  marked && !inside && /^```cpp$/ { inside = 1; next }
  inside && /^```$/ { found = 1; exit }
  inside { print }
  END { if (!found) exit 1 }
' "$readme" || { echo "extract-readme-consumer: no complete cpp block after <!-- complete consumer --> in $readme" >&2; exit 1; }
