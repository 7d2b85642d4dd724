#!/usr/bin/env bash
# Builds the service fuzzer with the "fuzz" preset (clang 14, libFuzzer, address and
# undefined-behaviour sanitizers) and runs it for the given number of seconds (default 60),
# starting from the seed corpus: the first half with the read guard's gate closed, the second
# half with it open (the application in test mode), as the gate is fixed once per process. New
# inputs go to build/fuzz/corpus, so the seed corpus in the source tree stays as it is. A crash, a
# leak, a reference not given back or a wrong model stops the run with a non-zero status and
# leaves the input that did it in build/fuzz/artifacts/.
#
#   fuzz/run.sh [seconds] [extra libFuzzer options, e.g. -jobs=4 -workers=4]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
shift || true

# clang++-14 and its libFuzzer runtime (Debian's clang-14 and libclang-rt-14-dev), when missing.
if ! command -v clang++-14 >/dev/null || ! dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q 'ok installed'; then
  # The package lists may be stale on a fresh machine: refresh them once if the install fails.
  apt-get install -y clang-14 libclang-rt-14-dev || { apt-get update && apt-get install -y clang-14 libclang-rt-14-dev; }
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${QOR_FUZZ_BUILD_JOBS:-4}"

# libFuzzer writes the logs of parallel jobs (-jobs=N: fuzz-<job>.log) to the current folder, so the
# run takes place in the build folder.
source=$(pwd)
work="$source/build/fuzz"
mkdir -p "$work/corpus" "$work/artifacts"
half=$(((seconds + 1) / 2))
cd "$work"
for testMode in 0 1; do
  echo "[fuzz/run.sh] ${half} s with the read guard's gate $([ "$testMode" = 1 ] && echo open || echo closed)"
  QOR_TEST_MODE="$testMode" \
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}" \
  UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
    "$work/fuzz/qor_service_fuzzer" -max_total_time="$half" -print_final_stats=1 -max_len=4096 -len_control=0 \
      -timeout=10 -artifact_prefix="$work/artifacts/" "$@" "$work/corpus" "$source/fuzz/corpus"
  if ls fuzz-*.log >/dev/null 2>&1; then
    mkdir -p "logs-gate-$testMode" && mv fuzz-*.log "logs-gate-$testMode/"
  fi
done
