#!/usr/bin/env bash
# Prints the README's complete consumer: the ```cpp block that follows the README's line
# "<!-- complete consumer -->" (or "<!-- MARKER -->"), exactly as it stands. Fails when there is
# no such block, so a README edit cannot drop the consumer from CI unnoticed.
#   tools/extract-readme-consumer.sh [README [MARKER]]   (defaults: this tree's README.md,
#                                                         "complete consumer")
set -euo pipefail
readme=${1:-$(cd "$(dirname "$0")/.." && pwd)/README.md}
marker=${2:-complete consumer}
awk -v marker="<!-- $marker -->" '
  $0 == marker { marked = 1; next }
  marked && !inside && /^```cpp$/ { inside = 1; next }
  inside && /^```$/ { found = 1; exit }
  inside { print }
  END { if (!found) exit 1 }
' "$readme" || { echo "extract-readme-consumer: no complete cpp block after <!-- $marker --> in $readme" >&2; exit 1; }
