#!/usr/bin/env bash
# Instructions of the FreeCAD import of each zip document of Debian's freecad-common, counted by
# callgrind inside ImportFreeCad alone (no process start-up), on a copy of each document that holds
# only its Document.xml (as FreeCAD's side is measured: docs/PERFORMANCE.md). "First" is the first
# import in a process (it defines the start-ups), "warm" a second import of the same file (the
# difference of two runs, one import and two).
#
#   bench/freecad-import-cost.sh BUILD_DIR
#
# BUILD_DIR holds a Release build with qor_freecad_import_cost (cmake --preset release && cmake
# --build --preset release --target qor_freecad_import_cost). Prints a table row per document.
set -euo pipefail
build=${1:?usage: bench/freecad-import-cost.sh BUILD_DIR}
cost=$build/bench/qor_freecad_import_cost
corpus=/usr/share/freecad
[[ -x $cost ]] || { echo "freecad-import-cost: $cost is missing" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "freecad-import-cost: valgrind is missing (apt-get install -y valgrind)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

instructions() {  # FILE COUNT: the instructions inside ImportFreeCad over COUNT imports
  valgrind --tool=callgrind --callgrind-out-file="$work/cg" --collect-atstart=no \
    --toggle-collect='qor::embedded::ImportFreeCad(*' "$cost" "$1" "$2" >/dev/null 2>&1
  callgrind_annotate "$work/cg" | sed -n 's/^\([0-9,]*\) .*PROGRAM TOTALS.*/\1/p' | tr -d ,
}

commas() { sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$1"; }

echo "| Document | Import, first (Ir) | Import, warm (Ir) |"
echo "|---|---:|---:|"
while IFS= read -r -d '' source; do
  [[ $(head -c 2 "$source") == PK ]] || continue
  name=${source#"$corpus"/}
  rm -rf "$work/copy" && mkdir "$work/copy"
  (cd "$work/copy" && unzip -q "$source" Document.xml && zip -q -9 copy.FCStd Document.xml)
  first=$(instructions "$work/copy/copy.FCStd" 1)
  two=$(instructions "$work/copy/copy.FCStd" 2)
  printf '| `%s` | %s | %s |\n' "$name" "$(commas "$first")" "$(commas $((two - first)))"
done < <(find "$corpus" -type f -iname '*.fcstd' -print0 | sort -z)
