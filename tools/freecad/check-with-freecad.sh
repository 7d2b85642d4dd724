#!/usr/bin/env bash
# FreeCAD as the judge of the import: every zip document (.FCStd) of Debian's freecad-common is
# imported by qor-model, opened by FreeCAD 0.20 itself (freecadcmd, Debian's freecad-python3) and
# dumped (tools/freecad/dump-documents.py), and every value and father of each model file is held
# against FreeCAD's (tools/freecad/compare-with-freecad.py). A difference that docs/REAL-MODELS.md
# does not list among its known differences fails.
#
#   tools/freecad/check-with-freecad.sh BUILD_DIR [--write-doc | --wrong-value]
#
# BUILD_DIR holds a build with qor-model (for example build/dev). --write-doc puts the table of
# counts into docs/REAL-MODELS.md. --wrong-value changes one real of one imported model before the
# comparison, which must then fail (the check's own test). Installs freecad-common and
# freecad-python3 when missing.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${1:?usage: tools/freecad/check-with-freecad.sh BUILD_DIR [--write-doc | --wrong-value]}
write_doc=${2:-}
qor=$build/apps/qor-model/qor-model
corpus=/usr/share/freecad

for package in freecad-common freecad-python3; do
  dpkg -s "$package" >/dev/null 2>&1 || apt-get install -y "$package"
done
if [[ ! -x $qor ]]; then
  echo "check-with-freecad: $qor is missing: build it first (cmake --build $build --target qor-model)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/documents.txt"
: >"$work/pairs.txt"
files=0
while IFS= read -r -d '' source; do
  [[ $(head -c 4 "$source" | od -An -tx1 | tr -d ' \n') == 504b0304 ]] || continue  # not a zip archive
  files=$((files + 1))
  "$qor" import "$source" -o "$work/$files.json" >/dev/null || { echo "check-with-freecad: the import of $source failed" >&2; exit 1; }
  echo "$source" >>"$work/documents.txt"
  printf '%s\t%s\n' "${source#"$corpus"/}" "$work/$files.json" >>"$work/pairs.txt"
done < <(find "$corpus" -type f -iname '*.fcstd' -print0 | sort -z)
[[ $files -gt 0 ]] || { echo "check-with-freecad: no document found under $corpus" >&2; exit 1; }

# FreeCAD prints its progress on standard output: the dump goes to a file, the output to a log.
if ! QOR_FC_LIST="$work/documents.txt" QOR_FC_OUT="$work/freecad.json" QOR_FC_ROOT="$corpus" \
  freecadcmd tools/freecad/dump-documents.py >"$work/freecad.log" 2>&1 || [[ ! -s $work/freecad.json ]]; then
  echo "check-with-freecad: FreeCAD did not write its dump:" >&2
  tail -20 "$work/freecad.log" >&2
  exit 1
fi

if [[ $write_doc == --wrong-value ]]; then
  # The first real attribute of the first document's first FreeCAD feature, a little off.
  python3 - "$(head -1 "$work/pairs.txt" | cut -f2)" <<'PY'
import json, sys
path = sys.argv[1]
model = json.load(open(path))
for feature in model["features"]:
    for name, value in feature.get("attributes", {}).items():
        if isinstance(value, float):
            feature["attributes"][name] = value + 0.5
            json.dump(model, open(path, "w"), indent=2)
            print("check-with-freecad: %s %s changed from %r to %r" % (feature["name"], name, value, value + 0.5))
            sys.exit(0)
sys.exit("check-with-freecad: no real to change")
PY
fi

status=0
python3 tools/freecad/compare-with-freecad.py --dump "$work/freecad.json" --pairs "$work/pairs.txt" \
  --differences docs/REAL-MODELS.md --counts "$work/counts.json" || status=$?

if [[ $write_doc == --write-doc ]]; then
  python3 - "$work/counts.json" "$work/pairs.txt" docs/REAL-MODELS.md <<'PY'
import json, sys
counts = json.load(open(sys.argv[1]))
keys = [line.split("\t")[0] for line in open(sys.argv[2]) if line.strip()]
lines = ["| File | Objects: FreeCAD / features | Properties in FreeCAD | Values compared | Exact | Within tolerance |"
         " Fathers agreeing | Known differences |", "|---|---:|---:|---:|---:|---:|---:|---:|"]
for key in keys:
    c = counts["documents"].get(key, {})
    lines.append("| `%s` | %d / %d | %d | %d | %d | %d | %d / %d | %d |" % (
        key, c.get("objects", 0), c.get("features", 0), c.get("properties", 0), c.get("values", 0),
        c.get("exact", 0), c.get("within tolerance", 0), c.get("fathers agreeing", 0), c.get("fathers", 0),
        c.get("listed", 0)))
t = counts["totals"]
lines += ["", "%d documents: %d objects in FreeCAD, %d properties; %d values compared, %d exact, %d within the "
          "tolerance; %d of %d fathers agree; %d known differences, %d not listed." % (
              len(keys), t.get("objects", 0), t.get("properties", 0), t.get("values", 0), t.get("exact", 0),
              t.get("within tolerance", 0), t.get("fathers agreeing", 0), t.get("fathers", 0), t.get("listed", 0),
              t.get("unlisted", 0))]
text = open(sys.argv[3], encoding="utf-8").read()
start, end = "<!-- freecad table -->\n", "<!-- end of freecad table -->"
head, rest = text.split(start, 1)
open(sys.argv[3], "w", encoding="utf-8").write(head + start + "\n".join(lines) + "\n" + end + rest.split(end, 1)[1])
PY
fi
exit $status
