#!/usr/bin/env bash
# Builds the reference documentation (the `docs` target) into BUILD_DIR/docs/html, installing
# Debian's doxygen first when it is missing. Any Doxygen warning fails the build; an undocumented
# declaration is one.
#   tools/build-docs.sh [BUILD_DIR]     (default: build/docs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build/docs}")

if ! command -v doxygen >/dev/null; then
  # The package lists may be stale on a fresh machine: refresh them once if the install fails.
  apt-get install -y doxygen || { apt-get update && apt-get install -y doxygen; }
fi

# Configuring again finds a doxygen installed after the build folder was first configured.
(cd "$root" && cmake --preset release -B "$build" -DQOR_BUILD_TESTS=OFF -DQOR_BUILD_EXAMPLES=OFF \
   -DQOR_BUILD_BENCHMARKS=OFF -DQOR_BUILD_FUZZERS=OFF -DQOR_BUILD_DOCS=ON)
log=$build/docs/doxygen.log
mkdir -p "$build/docs"
if cmake --build "$build" --target docs 2>&1 | tee "$log"; then
  # The main page is the README: its Quick start must be on it.
  if ! grep -q 'Quick start' "$build/docs/html/index.html"; then
    echo "build-docs: the main page is not the README" >&2
    exit 1
  fi
  echo "build-docs: $build/docs/html/index.html"
  exit 0
fi
# Doxygen lists an inherited member once per derived class: count each finding once.
findings=$(grep -E '^/.*:[0-9]+: (warning|error): ' "$log" | sort -u || true)
if [[ -n $findings ]]; then
  echo "build-docs: $(wc -l <<<"$findings") findings (undocumented declarations and comment errors), per file:"
  sed -E "s|^$root/||; s|:[0-9]+: .*||" <<<"$findings" | sort | uniq -c
  echo "build-docs: the full list is in $log"
fi
exit 1
