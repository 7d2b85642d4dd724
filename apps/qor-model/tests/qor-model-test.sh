#!/usr/bin/env bash
# The qor-model command as scripts use it: every command and option, exit statuses, standard
# input and output, one-line errors, diff on equal and changed models, and a show of a chain
# 10^5 deep. The model is the complete example of docs/MODEL-FORMAT.md.
#   apps/qor-model/tests/qor-model-test.sh QOR_MODEL SOURCE_DIR
set -uo pipefail
qor=$(realpath "${1:?usage: qor-model-test.sh QOR_MODEL SOURCE_DIR}")
root=$(realpath "${2:?usage: qor-model-test.sh QOR_MODEL SOURCE_DIR}")
work=$(mktemp -d "${TMPDIR:-/tmp}/qor-model-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
# expect STATUS COMMAND...: runs the command (its output in out, its errors in err).
expect() {
  local wanted=$1
  shift
  "$@" >out 2>err
  local status=$?
  [[ $status == "$wanted" ]] || fail "$* exited $status, not $wanted: $(head -3 err)"
}
has() { grep -qF -- "$2" "$1" || fail "$1 lacks '$2': $(head -5 "$1")"; }
# json_holds PYTHON_ASSERTION ARGUMENT GREP_TEXT...: the JSON in out, checked with Python when the
# machine has it (a fresh one may not), else by the texts it must hold.
json_holds() {
  local assertion=$1 argument=$2
  shift 2
  if command -v python3 >/dev/null; then
    python3 -c "import json,sys; j=json.load(open('out')); assert $assertion, j" "$argument" || fail "JSON: $(cat out)"
  else
    local text
    for text in "$@"; do has out "$text"; done
  fi
}

sed -n '/^## A complete example/,$p' "$root/docs/MODEL-FORMAT.md" | sed -n '/^```json$/,/^```$/p' | sed '1d;$d' \
  >m.json
sed -n '/^## A complete example/,$p' "$root/docs/MODEL-FORMAT.md" | sed -n '/^```text$/,/^```$/p' | sed '1d;$d' \
  >m.show

sed 's/"Length": 20.5/"Length": 25.5/' m.json >changed.json

# The version, the help of every command, and command lines that cannot run (status 2).
expect 0 "$qor" --version
grep -qE '^qor-model [0-9]+\.[0-9]+\.[0-9]+$' out || fail "--version printed '$(cat out)'"
for command in show dot stats check diff import; do
  expect 0 "$qor" "$command" --help
  has out "usage: qor-model $command"
done
expect 2 "$qor"
expect 2 "$qor" frobnicate
expect 2 "$qor" show
expect 2 "$qor" show m.json m.json
expect 2 "$qor" stats m.json --no-such-option
expect 2 "$qor" check m.json --expect
expect 2 "$qor" diff m.json
expect 2 "$qor" diff - -
expect 2 "$qor" dot m.json --depth 2
expect 2 "$qor" dot m.json --focus Pad.1 --depth x
expect 2 "$qor" dot m.json --rankdir diagonal

# show: the tree of the format's example, from a file and from standard input, the same.
expect 0 "$qor" show m.json
cmp -s out m.show || fail "show m.json differs from the example's tree: $(diff m.show out)"
"$qor" show - <m.json >stdin.out 2>err || fail "show - failed: $(cat err)"
cmp -s out stdin.out || fail "show - differs from show m.json"
# A write that fails is an error, standard output too.
if [[ -w /dev/full ]]; then
  for command in "show m.json" "stats m.json" "dot m.json" "diff m.json changed.json"; do
    # shellcheck disable=SC2086  # the command's words
    "$qor" $command >/dev/full 2>err && fail "$command >/dev/full exited 0"
    has err "standard output: cannot be written"
  done
fi

# Errors: one line, FILE:LINE:COLUMN for text that is not JSON, FILE: /pointer for a bad value.
printf '{\n  "format": x}' >bad.json
expect 1 "$qor" show bad.json
[[ $(wc -l <err) == 1 ]] || fail "a parse error took $(wc -l <err) lines"
grep -q '^bad.json:2:13: not JSON' err || fail "parse error: $(cat err)"
grep -q 'line 2' err && fail "the parse error gives its place twice: $(cat err)"
"$qor" show - <bad.json >/dev/null 2>err
grep -q '^<stdin>:2:13: not JSON' err || fail "a parse error of standard input: $(cat err)"
sed 's/"Length": 20.5/"Length": "long"/' m.json >wrong.json
expect 1 "$qor" stats wrong.json
grep -q '^wrong.json: /features/[0-9]*/attributes/Length: ' err || fail "a bad value: $(cat err)"
# A file refused at its end (the part, read last), after every feature of the types it defines was
# made: one line, at the part.
sed 's/"part": "Part1"/"part": "Sketch.1"/' m.json >late.json
expect 1 "$qor" stats late.json
[[ $(cat err) == 'late.json: /part: the part "Sketch.1" is of type "Sketch", not a Part' ]] ||
  fail "a fault found last: $(cat err)"
mkdir folder.json
expect 1 "$qor" show folder.json
has err "folder.json: is a folder"
expect 1 "$qor" show missing.json
has err "missing.json: cannot be read"

# stats and check, as text and as JSON; "links" is one number in both.
expect 0 "$qor" stats m.json
has out "features: 4"
links=$(sed -n 's/^links: //p' out)
expect 0 "$qor" stats - --json <m.json
json_holds 'j["features"] == 4 and j["links"] == int(sys.argv[1])' "$links" '"features": 4' "\"links\": $links"
cp out stats.json
# Counted a feature at a time: the same counts when the features come before the start-ups.
if command -v python3 >/dev/null; then
  python3 -c 'import json; j = json.load(open("m.json")); json.dump({"features": j.pop("features"), **j}, open("late-types.json", "w"))'
  expect 0 "$qor" stats late-types.json --json
  cmp -s out stats.json || fail "stats of a file with its types last: $(cat out)"
fi
expect 0 "$qor" check m.json --round-trip
has out "links $links, mismatches 0"
expect 0 "$qor" check - --json <m.json
json_holds 'j["sound"] and j["mismatches"] == 0 and j["links"] == int(sys.argv[1])' "$links" '"sound": true' \
  '"mismatches": 0' "\"links\": $links"

# diff: equal models (0, nothing printed), a changed value (1, one line), JSON, an error (2).
expect 0 "$qor" diff m.json - <m.json
[[ -s out ]] && fail "diff of equal models printed: $(cat out)"
expect 1 "$qor" diff m.json changed.json
[[ $(cat out) == 'Base pad/Length: value: 20.5 -> 25.5' ]] || fail "diff printed: $(cat out)"
expect 1 "$qor" diff m.json changed.json --json
json_holds 'j == [{"kind": "value", "feature": "Base pad", "attribute": "Length", "a": 20.5, "b": 25.5}]' "" \
  '"kind": "value"' '"a": 20.5' '"b": 25.5'
expect 2 "$qor" diff m.json missing.json
expect 2 "$qor" diff m.json bad.json
has err "bad.json:2:13: not JSON"

# dot: clusters by owner by default, owns arrows without, a focus and its depth, the direction.
expect 0 "$qor" dot m.json
has out "subgraph cluster_"
grep -q 'owns' out && fail "dot with clusters drew owns arrows"
expect 0 "$qor" dot m.json --no-clusters --rankdir LR
has out "rankdir=LR;"
has out "owns (Features)"
expect 0 "$qor" dot m.json --focus Sketch.1 --depth 1
has out 'style=bold, penwidth=2'
grep -q '"Part1\\nPart"' out && fail "--focus Sketch.1 --depth 1 drew the part, two links away"
expect 0 "$qor" dot m.json --focus Sketch.1 --depth 3
has out '"Part1\nPart"'
expect 1 "$qor" dot m.json --focus Nobody
has err 'no feature "Nobody"'

# A chain 10^5 deep: shown (and checked) in time linear in its depth.
awk 'BEGIN {
  n = 100000
  print "{\"format\": \"qor-model\", \"version\": 1, \"part\": null, \"startups\": [{\"type\": \"Link\", \"catalog\": \"Deep\", \"supertype\": \"\", \"shapeModeler\": false, \"attributes\": [{\"name\": \"Next\", \"type\": \"component\"}]}], \"features\": ["
  for (i = 0; i < n; ++i) {
    next_link = i + 1 < n ? ", \"attributes\": {\"Next\": \"L" (i + 1) "\"}" : ""
    printf "{\"type\": \"Link\", \"catalog\": \"Deep\", \"name\": \"L%d\"%s}%s\n", i, next_link, i + 1 < n ? "," : ""
  }
  print "]}"
}' >deep.json
expect 0 "$qor" show deep.json
[[ $(wc -l <out) == 100000 ]] || fail "show of the deep chain printed $(wc -l <out) lines"
[[ $(tail -n 1 out) == "$(printf '%*s' $((4 * 32 + 4)) '')L99999 (level 99999)" ]] || fail "the deepest line of show is wrong"
[[ $(sed -n 33p out) == "$(printf '%*s' $((4 * 32)) '')[-] L32" ]] || fail "the line of level 32 is wrong: $(sed -n 33p out)"
expect 0 "$qor" stats deep.json
has out "links: 99999"
expect 0 "$qor" dot deep.json
# Linear: a few hundred bytes a feature (indenting every level would write 10^10).
[[ $(wc -c <out) -lt 30000000 ]] || fail "dot of the deep chain wrote $(wc -c <out) bytes"
has out "subgraph cluster_99998"

# import, when built with it and Debian's freecad-common is there: outputs are checked before any
# is written, and "-o -" is standard output.
drilling=/usr/share/freecad/Mod/Path/PathTests/Drilling_1.FCStd
if [[ -r $drilling ]] && ! "$qor" import "$drilling" -o - 2>&1 >/dev/null | grep -q "built without"; then
  expect 1 "$qor" import "$drilling" -o out.json --expect no-such-folder/e.json
  has err "no-such-folder/e.json: cannot be written"
  [[ -e out.json ]] && fail "import wrote OUT.json before it refused its --expect"
  expect 0 "$qor" import "$drilling" -o d.json --expect e.json
  imported_links=$(sed -n 's/.*, links \([0-9]*\),.*/\1/p' out)
  "$qor" import - -o - <"$drilling" >stdout.json 2>err || fail "import - -o -: $(cat err)"
  cmp -s d.json stdout.json || fail "import -o - differs from import -o d.json"
  expect 0 "$qor" check d.json --expect e.json
  has out "links $imported_links,"
  # -o writes through a symbolic link (the link stays) and into a FIFO; a folder is refused.
  ln -s linked-target.json link.json
  expect 0 "$qor" import "$drilling" -o link.json
  [[ -L link.json ]] && cmp -s linked-target.json d.json || fail "import -o through a symbolic link"
  mkfifo pipe.json
  cat pipe.json >from-pipe.json &
  expect 0 "$qor" import "$drilling" -o pipe.json
  wait
  cmp -s from-pipe.json d.json || fail "import -o into a FIFO"
  [[ -p pipe.json ]] || fail "import -o replaced the FIFO"
  expect 1 "$qor" import "$drilling" -o folder.json
  has err "folder.json: "
fi

# The real-model script fails when an expected value is wrong.
if [[ -r $drilling ]]; then
  expect 1 "$root/tools/check-real-models.sh" "$(dirname "$(dirname "$(dirname "$qor")")")" --tamper
  has err "mismatch at"
fi

if [[ $failures -gt 0 ]]; then
  echo "qor-model-test: $failures failures" >&2
  exit 1
fi
echo "qor-model-test: every case passed"
