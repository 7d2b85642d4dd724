#!/usr/bin/env bash
# Builds the examples of each given build folder and runs every one; fails on the first example
# that fails. The tour must be among them.
#   tools/run-examples.sh BUILD_DIR...    (for example build/dev build/asan)
set -euo pipefail
[[ $# -ge 1 ]] || { echo "usage: $0 BUILD_DIR..." >&2; exit 2; }

for build in "$@"; do
  # The examples folder alone (Ninja names it examples/all): the rest of the build is not needed.
  cmake --build "$build" --target examples/all
  mapfile -t examples < <(find "$build/examples" -maxdepth 1 -type f -perm -u+x | sort)
  if [[ ! " ${examples[*]} " == *"/examples/tour "* ]]; then
    echo "run-examples: $build has no tour; is it configured with QOR_BUILD_EXAMPLES=ON?" >&2
    exit 1
  fi
  for example in "${examples[@]}"; do
    echo "run-examples: $example"
    "$example"
  done
done
echo "run-examples: all examples ran"
