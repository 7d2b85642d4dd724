#!/bin/sh
# What each element of a whole-list write costs and misses, by callgrind's cache simulation in a
# Release build: the program's totals at one and at three calls of each ListWrite row of
# qor_call_cost, the difference divided by twice the row's element count, so that making the
# features and start-up cancel out. The last level is one processor's share of a shared cache
# (512 KiB, 8 ways, 64-byte lines) unless LL is given: what a process keeps on a machine that runs
# other work. The simulation does not prefetch, so requests a few elements ahead do not show.
#
#   bench/call-cost/count-cache-misses.sh [BUILD_DIR]      (default build/bench)
#   LL=33554432,16,64 bench/call-cost/count-cache-misses.sh build/release
#
# Prints one line per row, each figure per element: NAME INSTRUCTIONS, then the lines missed in the
# first level (reads, writes) and in the last level (reads, writes).
set -eu
build=${1:-build/bench}
program=$build/bench/qor_call_cost
[ -x "$program" ] || { echo "build $program first: cmake --build $build --target qor_call_cost" >&2; exit 2; }
last_level=${LL:-524288,8,64}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# The program's totals: Ir D1mr D1mw DLmr DLmw (callgrind's event order with --cache-sim=yes is
# Ir Dr Dw I1mr D1mr D1mw ILmr DLmr DLmw; the percentages beside them are dropped).
totals() {
  valgrind --tool=callgrind --cache-sim=yes --LL="$last_level" --callgrind-out-file="$out/callgrind.out" \
    "$program" "$1" "$2" >/dev/null 2>&1
  callgrind_annotate "$out/callgrind.out" | awk '/PROGRAM TOTALS/ { gsub(",", ""); gsub(/\([^)]*\)/, ""); $0 = $0; print $1, $5, $6, $8, $9 }'
}
for call in $("$program" --list-writes); do
  elements=${call#*/}
  low=$(totals "$call" 1)
  high=$(totals "$call" 3)
  awk -v n="$elements" -v name="$call" -v low="$low" -v high="$high" 'BEGIN {
    split(low, a, " "); split(high, b, " ")
    printf "%s", name
    for (i = 1; i <= 5; ++i) printf " %.2f", (b[i] - a[i]) / (2 * n)
    printf "\n"
  }'
done
