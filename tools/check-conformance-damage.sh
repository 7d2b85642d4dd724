#!/usr/bin/env bash
# Shows that each test of the platform conformance kit catches what it claims: runs the kit on the
# minimal platform's damaged build once per damage of the table (QOR_MINIMAL_DAMAGE=<name>) and
# checks that exactly the tests the table names fail, that the undamaged build passes, and that
# every test of the kit is named by some damage; with DOCUMENT, also that the document's table
# (docs/PLATFORM-CONTRACT.md) has a row for every test and every damage.
#   tools/check-conformance-damage.sh KIT_PROGRAM DAMAGE_TABLE [DOCUMENT]
set -euo pipefail
program=$1
table=$2
document=${3:-}

failed_tests() {  # the tests a run reports as failed, one per line, sorted
  sed -n 's/^\[  FAILED  \] \([A-Za-z0-9_]*\.[A-Za-z0-9_]*\)\( (.*\)\{0,1\}$/\1/p' | sort -u
}

status=0
if ! baseline=$(QOR_MINIMAL_DAMAGE= "$program" 2>&1); then
  echo "the undamaged platform fails the kit:"; echo "$baseline" | failed_tests
  exit 1
fi
all_tests=$("$program" --gtest_list_tests | awk '/^[^ ]/ {suite=$1} /^  / {print suite $1}' | sort -u)
named=""
damages=0
while read -r damage expected; do
  [[ -z $damage || $damage == \#* ]] && continue
  damages=$((damages + 1))
  expected_sorted=$(tr ' ' '\n' <<<"$expected" | sort -u)
  named+="$expected_sorted"$'\n'
  output=$(QOR_MINIMAL_DAMAGE=$damage "$program" 2>&1) || true
  actual=$(failed_tests <<<"$output")
  # A run that ends before GoogleTest's summary (a crash) shows nothing reliable.
  grep -q '^\[==========\] .* ran\.' <<<"$output" || actual="(the run ended early)"
  if [[ $actual != "$expected_sorted" ]]; then
    echo "damage $damage: expected to fail:"; sed 's/^/  /' <<<"$expected_sorted"
    echo "  but failed:"; sed 's/^/  /' <<<"${actual:-(none)}"
    status=1
  fi
done <"$table"
unnamed=$(comm -23 <(echo "$all_tests") <(sort -u <<<"$named" | sed '/^$/d'))
if [[ -n $unnamed ]]; then
  echo "tests that no damage makes fail:"; sed 's/^/  /' <<<"$unnamed"
  status=1
fi
if [[ -n $document ]]; then
  for name in $all_tests $(sed -n 's/^\([a-z][a-z-]*\) .*/\1/p' "$table"); do
    grep -qF "\`$name\`" "$document" || { echo "$document has no row for $name"; status=1; }
  done
fi
[[ $status -eq 0 ]] && echo "$damages damages: each failed exactly its tests; all $(wc -l <<<"$all_tests") tests are covered"
exit $status
