#!/usr/bin/env bash
# Instructions of FreeCAD's warm open of each document of freecad-common against qor-model's import
# of the same document, both counted by callgrind without the process's start-up:
#
# - FreeCAD 0.20 (Debian's freecad-python3): freecadcmd opens a copy of the document that holds
#   only its Document.xml twice in one process (bench/freecad-open-twice.py); callgrind collects
#   only inside App::Application::openDocuments (--collect-atstart=no
#   --toggle-collect='App::Application::openDocuments(*') and the script has it write its counts
#   after each open (a client request, CALLGRIND_DUMP_STATS_AT, from a small library loaded with
#   ctypes). The second open's count is the warm open.
# - qor-model import of the same copy, callgrind collecting only inside the platform's
#   qor::embedded::ImportFreeCad (reading the archive and the XML and building the document; the
#   command's save of the model file is not part of it).
#
#   bench/freecad-open-cost.sh BUILD_DIR [OUT.txt]
#
# BUILD_DIR holds a Release build with qor-model (build/release). Prints a table (and writes it
# to OUT.txt): document, FreeCAD's warm open, the import, and their ratio.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:?usage: bench/freecad-open-cost.sh BUILD_DIR [OUT.txt]}
out=${2:-}
qor=$build/apps/qor-model/qor-model
corpus=/usr/share/freecad
for tool in valgrind freecadcmd cc python3; do
  command -v "$tool" >/dev/null || { echo "freecad-open-cost: $tool is missing" >&2; exit 1; }
done
[[ -x $qor ]] || { echo "freecad-open-cost: $qor is missing: build it first" >&2; exit 1; }
[[ -f /usr/include/valgrind/callgrind.h ]] || { echo "freecad-open-cost: valgrind's callgrind.h is missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The copies that hold only Document.xml, numbered so that two documents of one name stay apart.
python3 - "$corpus" "$work/copies" >"$work/list.txt" <<'PY'
import os, sys, zipfile
corpus, target = sys.argv[1], sys.argv[2]
os.makedirs(target)
paths = []
for folder, _, names in os.walk(corpus):
    for name in names:
        path = os.path.join(folder, name)
        if name.lower().endswith(".fcstd") and open(path, "rb").read(4) == b"PK\x03\x04":
            paths.append(path)
for number, path in enumerate(sorted(paths)):
    copy = os.path.join(target, "%02d-%s" % (number, os.path.basename(path)))
    with zipfile.ZipFile(path) as source, zipfile.ZipFile(copy, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("Document.xml", source.read("Document.xml"))
    print("%s\t%s" % (copy, os.path.relpath(path, corpus)))
PY
cut -f1 "$work/list.txt" >"$work/copies.txt"

cat >"$work/dump.c" <<'C'
#include <valgrind/callgrind.h>
void qor_callgrind_dump(const char* reason) { CALLGRIND_DUMP_STATS_AT(reason); }
C
cc -O1 -shared -fPIC -o "$work/libdump.so" "$work/dump.c"

mkdir -p "$work/freecad"
QOR_CG_DUMP="$work/libdump.so" QOR_FC_LIST="$work/copies.txt" PYTHONHASHSEED=0 \
  valgrind --tool=callgrind --collect-atstart=no --toggle-collect='App::Application::openDocuments(*' \
  --callgrind-out-file="$work/freecad/open" freecadcmd bench/freecad-open-twice.py >"$work/freecad.log" 2>&1
# Each dump names its open ("warm PATH") and holds its count.
for file in "$work"/freecad/open.*; do
  reason=$(sed -n 's/^desc: Trigger: Client Request: //p' "$file")
  if [[ $reason == warm\ * ]]; then printf '%s\t%s\n' "${reason#warm }" "$(sed -n 's/^summary: //p' "$file")"; fi
done | sort >"$work/freecad.txt"

mkdir -p "$work/import"
while IFS=$'\t' read -r copy name; do
  valgrind --tool=callgrind --collect-atstart=no --toggle-collect='qor::embedded::ImportFreeCad(*' \
    --callgrind-out-file="$work/import/cg" "$qor" import "$copy" -o "$work/import/model.json" >/dev/null 2>"$work/import/log" ||
    { echo "freecad-open-cost: the import of $name failed: $(cat "$work/import/log")" >&2; exit 1; }
  printf '%s\t%s\n' "$copy" "$(sed -n 's/^summary: //p' "$work/import/cg")"
done <"$work/list.txt" | sort >"$work/import.txt"

join -t $'\t' "$work/list.txt" "$work/freecad.txt" | join -t $'\t' - "$work/import.txt" | python3 -c '
import sys
rows = [line.rstrip("\n").split("\t") for line in sys.stdin if line.strip()]
print("| Document | FreeCAD warm openDocuments | qor-model import | Import / FreeCAD |")
print("|---|---:|---:|---:|")
worst = 0
for copy, name, freecad, imported in sorted(rows, key=lambda r: r[1]):
    ratio = int(imported) / int(freecad)
    worst = max(worst, ratio)
    print("| `%s` | %s | %s | %.2f |" % (name, format(int(freecad), ","), format(int(imported), ","), ratio))
print()
print("%d documents; FreeCAD %s, import %s instructions in all; the largest ratio %.2f" % (
    len(rows), format(sum(int(r[2]) for r in rows), ","), format(sum(int(r[3]) for r in rows), ","), worst))
' | tee "${out:-/dev/null}"
