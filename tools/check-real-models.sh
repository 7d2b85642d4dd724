#!/usr/bin/env bash
# The real CAD documents of Debian's freecad-common, through qor-model: for every .FCStd under
# /usr/share/freecad that is a zip archive, import it (with the expectation list written from its
# Document.xml alone), check it (the consistency check, every read service over every attribute,
# the reference audit, every expected value and link, the fatherless count, and the round trip
# of save and load to the same bytes), and show and draw it. Any mismatch or failure fails.
#
#   tools/check-real-models.sh BUILD_DIR [--write-doc | --tamper]
#
# BUILD_DIR holds a build with qor-model (for example build/dev). --write-doc puts the table into
# docs/REAL-MODELS.md. --tamper changes the first expected value of the first document before it
# is checked, and stops after it: the script must then fail with that mismatch (the ctest
# qor_model.real_models_catch_a_wrong_value holds it). Installs freecad-common when it is missing (the build needs Debian's
# nlohmann-json3-dev, libzip-dev and libpugixml-dev for qor-model and its import).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:?usage: tools/check-real-models.sh BUILD_DIR [--write-doc | --tamper]}
write_doc=${2:-}
tamper=no
[[ $write_doc == --tamper ]] && tamper=yes
qor=$build/apps/qor-model/qor-model
corpus=/usr/share/freecad

if ! dpkg -s freecad-common >/dev/null 2>&1; then
  apt-get install -y freecad-common
fi
if [[ ! -x $qor ]]; then
  echo "check-real-models: $qor is missing: build it first (cmake --build $build --target qor-model)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "check-real-models: $*" >&2
  failures=$((failures + 1))
}

# The complete example of the format's description loads, checks and comes back byte for byte.
sed -n '/^## A complete example/,$p' docs/MODEL-FORMAT.md | sed -n '/^```json$/,/^```$/p' | sed '1d;$d' \
  >"$work/example.json"
"$qor" check "$work/example.json" --round-trip >/dev/null || fail "the example of docs/MODEL-FORMAT.md does not check"

# A bad model file: nothing is shown, the error names the file, the place and the reason.
printf '{"format": "qor-model", "version": 1, "part": null, "features": [{"type": "Nothing", "name": "A"}]}' \
  >"$work/bad.json"
if "$qor" show "$work/bad.json" >"$work/bad.out" 2>"$work/bad.err"; then
  fail "a model file of an unknown type was shown"
elif [[ -s $work/bad.out ]] || ! grep -q "bad.json: /features/0/type: unknown type" "$work/bad.err"; then
  fail "the refusal of a bad model file does not name its place: $(cat "$work/bad.err")"
fi
# Every command tells its use, and one without its file says so and fails.
for command in show dot stats check diff import; do
  "$qor" "$command" --help | grep -q "usage: qor-model $command" || fail "qor-model $command --help"
  if "$qor" "$command" >/dev/null 2>&1; then fail "qor-model $command without arguments succeeded"; fi
done

# A file that is not a zip archive is refused with a message and a non-zero status.
printf 'not a zip' >"$work/bad.FCStd"
if "$qor" import "$work/bad.FCStd" -o "$work/bad.json" 2>"$work/bad.err"; then
  fail "a file that is not a zip archive was imported"
elif ! grep -q "bad.FCStd: not a zip archive" "$work/bad.err"; then
  fail "the refusal of a file that is not a zip archive does not say why: $(cat "$work/bad.err")"
fi

# A damaged archive is refused in words, naming the file: a CRC-32 field of the central directory
# changed, and a byte of Document.xml's compressed data changed.
box=$corpus/Mod/Fem/femtest/data/calculix/box.FCStd
if [[ -r $box ]] && command -v python3 >/dev/null; then
  python3 - "$box" "$work" <<'PYTHON'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
central = data.find(b"PK\x01\x02")
crc = bytearray(data); crc[central + 16] ^= 1
open(sys.argv[2] + "/crc.FCStd", "wb").write(crc)
name = data.find(b"Document.xml")  # the first local header's name; its data follows
body = bytearray(data); body[name + len("Document.xml") + 40] ^= 0x55
open(sys.argv[2] + "/body.FCStd", "wb").write(body)
PYTHON
  for damaged in crc body; do
    if "$qor" import "$work/$damaged.FCStd" -o "$work/$damaged.json" 2>"$work/damaged.err"; then
      fail "a damaged archive ($damaged) was imported"
    elif ! grep -q "$damaged.FCStd: .*\(disagrees\|CRC-32 mismatch\|damaged\)" "$work/damaged.err"; then
      fail "the refusal of a damaged archive ($damaged) does not say what is wrong: $(cat "$work/damaged.err")"
    fi
  done
fi

table="| File | Objects | Attributes | Links | Values checked | Mismatches | Skipped |
|---|---:|---:|---:|---:|---:|---:|"
not_zip=()
files=0
total_values=0
total_mismatches=0
while IFS= read -r -d '' source; do
  name=${source#"$corpus"/}
  if [[ $(head -c 4 "$source" | od -An -tx1 | tr -d ' \n') != 504b0304 ]]; then
    not_zip+=("$name")
    continue
  fi
  files=$((files + 1))
  model=$work/$files.json
  expect=$work/$files.expect.json
  if ! imported=$("$qor" import "$source" -o "$model" --expect "$expect"); then
    fail "$name: the import failed"
    continue
  fi
  if [[ $tamper == yes ]]; then
    # The first expected number of the document, a 9 put before it.
    sed -i '0,/"xml": "\(-\?\)\([0-9]\)/s//"xml": "\19\2/' "$expect"
  fi
  checked=$("$qor" check "$model" --expect "$expect" --round-trip 2>"$work/check.err") || fail "$name: $(head -5 "$work/check.err")"
  [[ $tamper == yes ]] && break
  "$qor" show "$model" >"$work/show.txt" || fail "$name: show failed"
  "$qor" dot "$model" >"$work/model.dot" || fail "$name: dot failed"
  "$qor" stats "$model" >/dev/null || fail "$name: stats failed"
  [[ -s $work/show.txt && -s $work/model.dot ]] || fail "$name: show or dot printed nothing"
  field() { sed -n "s/.*[:,] $1 \([0-9]*\).*/\1/p" <<<"$2"; }
  values=$(field values "$checked")
  mismatches=$(field mismatches "$checked")
  total_values=$((total_values + ${values:-0}))
  total_mismatches=$((total_mismatches + ${mismatches:-0}))
  table+="
| \`$name\` | $(field objects "$imported") | $(field attributes "$imported") | $(field links "$imported") | ${values:-?} | ${mismatches:-?} | $(field skipped "$imported") |"
done < <(find "$corpus" -type f -iname '*.fcstd' -print0 | sort -z)

echo "$table"
echo
echo "$files documents, $total_values values checked, $total_mismatches mismatches; not zip archives: ${#not_zip[@]}"
for name in "${not_zip[@]}"; do echo "  not a zip archive (skipped): $name"; done
[[ $files -gt 0 ]] || fail "no document found under $corpus"

if [[ $write_doc == --write-doc ]]; then
  {
    sed -n '1,/^<!-- table -->$/p' docs/REAL-MODELS.md
    echo "$table"
    echo
    echo "$files documents, $total_values values checked, $total_mismatches mismatches. Not zip archives, so not"
    echo "documents (skipped): $(printf '`%s` ' "${not_zip[@]}" | sed 's/ $//')"
    sed -n '/^<!-- end of table -->$/,$p' docs/REAL-MODELS.md
  } >"$work/REAL-MODELS.md"
  cp "$work/REAL-MODELS.md" docs/REAL-MODELS.md
fi

if [[ $failures -gt 0 ]]; then
  echo "check-real-models: $failures failures" >&2
  exit 1
fi
