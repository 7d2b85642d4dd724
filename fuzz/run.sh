#!/usr/bin/env bash
# Builds the service fuzzer with the "fuzz" preset (clang 14, libFuzzer, address and
# undefined-behaviour sanitizers) and runs it for the given number of seconds (default 60),
# starting from the seed corpus. New inputs go to build/fuzz/corpus, so the seed corpus in the
# source tree stays as it is. A crash, a leak or a reference not given back stops the run with a
# non-zero status and leaves the input that did it in build/fuzz/artifacts/.
#
#   fuzz/run.sh [seconds] [extra libFuzzer options...]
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
cmake --build --preset fuzz -j "${QOR_FUZZ_BUILD_JOBS:-6}"

work=build/fuzz
mkdir -p "$work/corpus" "$work/artifacts"
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}" \
UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
  "$work/fuzz/qor_service_fuzzer" -max_total_time="$seconds" -print_final_stats=1 -max_len=4096 -timeout=10 \
    -artifact_prefix="$work/artifacts/" "$@" "$work/corpus" fuzz/corpus
