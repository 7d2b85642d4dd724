#!/bin/sh
# Instructions per call of each library service and of the platform operation it wraps, counted
# by callgrind (valgrind) in a Release build: the program's total at two call counts, the
# difference divided by the difference of the counts, so that set-up and start-up cancel out.
#
#   bench/call-cost/count-instructions.sh [BUILD_DIR]      (default build/bench)
set -eu
build=${1:-build/bench}
program=$build/bench/qor_call_cost
[ -x "$program" ] || { echo "build $program first: cmake --build $build --target qor_call_cost" >&2; exit 2; }
low=1000
high=21000
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
total() {
  valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.out" "$program" "$1" "$2" >/dev/null 2>&1
  callgrind_annotate "$out/callgrind.out" | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }'
}
for call in $("$program" --list); do
  a=$(total "$call" $low)
  b=$(total "$call" $high)
  echo "$call $(( (b - a) / (high - low) ))"
done
