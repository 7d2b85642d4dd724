#!/bin/sh
# Instructions and locked operations per call of each library service and of the platform
# operation it wraps, counted by callgrind (valgrind) in a Release build: the program's totals at
# two call counts, the difference divided by the difference of the counts, so that set-up and
# start-up cancel out. Locked operations are callgrind's global bus events (--collect-bus=yes):
# each atomic read-modify-write, such as a reference taken or given back, is one.
#
#   bench/call-cost/count-instructions.sh [BUILD_DIR]      (default build/bench)
#
# Prints one line per call: NAME INSTRUCTIONS LOCKED
set -eu
build=${1:-build/bench}
program=$build/bench/qor_call_cost
[ -x "$program" ] || { echo "build $program first: cmake --build $build --target qor_call_cost" >&2; exit 2; }
low=1000
high=21000
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# The program's totals: instructions, then locked operations.
totals() {
  valgrind --tool=callgrind --collect-bus=yes --callgrind-out-file="$out/callgrind.out" "$program" "$1" "$2" \
    >/dev/null 2>&1
  callgrind_annotate "$out/callgrind.out" | awk '/PROGRAM TOTALS/ { gsub(",", ""); print $1, $3 }'
}
for call in $("$program" --list); do
  set -- $(totals "$call" $low) $(totals "$call" $high)
  echo "$call $(( ($3 - $1) / (high - low) )) $(( ($4 - $2) / (high - low) ))"
done
