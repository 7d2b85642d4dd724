#!/usr/bin/env bash
# Builds the fuzzers with the "fuzz" preset (clang 14, libFuzzer, address and undefined-behaviour
# sanitizers) and runs each for the given number of seconds (default 60):
#
#   service     the library's services with the oracle (fuzz/ServiceFuzzer.cpp): the first half
#               with the read guard's gate closed, the second half with it open (the application
#               in test mode), as the gate is fixed once per process; without libFuzzer's entropic
#               scheduling, whose bookkeeping of every coverage feature of every run cost half the
#               time of these long inputs;
#   model-file  the model-file reader (fuzz/ModelFileFuzzer.cpp);
#   import      the FreeCAD import (fuzz/FreeCadImportFuzzer.cpp), from copies of freecad-common's
#               documents when it is installed.
#
# New inputs go to build/fuzz/corpus-<target>, so the seed corpora in the source tree stay as they
# are. A crash, a leak, a reference not given back, a wrong model or a wrong error stops the run
# with a non-zero status and leaves the input that did it in build/fuzz/artifacts/.
#
#   fuzz/run.sh [seconds] [extra libFuzzer options, e.g. -jobs=4 -workers=4]
#   QOR_FUZZ_TARGETS="service model-file" fuzz/run.sh 1800 -jobs=4 -workers=4
#   QOR_FUZZ_PRESET=fuzz-oracle fuzz/run.sh 1800 -jobs=4 -workers=4
#
# QOR_FUZZ_PRESET=fuzz-oracle builds without the sanitizers (in build/fuzz-oracle): the oracle's checks
# (the model read back, the reference audit, the consistency check, the errors told) still judge
# every input, at about four times the inputs a second; memory faults and leaks of memory that no
# reference holds are the sanitizer build's to find, so CI runs that one.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
preset="${QOR_FUZZ_PRESET:-fuzz}"
shift || true
targets="${QOR_FUZZ_TARGETS:-service model-file import}"

# clang++-14 and its libFuzzer runtime (Debian's clang-14 and libclang-rt-14-dev), when missing.
if ! command -v clang++-14 >/dev/null || ! dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q 'ok installed'; then
  # The package lists may be stale on a fresh machine: refresh them once if the install fails.
  apt-get install -y clang-14 libclang-rt-14-dev || { apt-get update && apt-get install -y clang-14 libclang-rt-14-dev; }
fi

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "${QOR_FUZZ_BUILD_JOBS:-4}"

# libFuzzer writes the logs of parallel jobs (-jobs=N: fuzz-<job>.log) to the current folder, so the
# runs take place in the build folder.
source=$(pwd)
work="$source/build/$preset"
mkdir -p "$work/artifacts"
cd "$work"
# The service fuzzer's inputs make many small allocations (the oracle's states), and the address
# sanitizer records the stack of each: it keeps 5 frames of them, not 30, which runs about a
# quarter more inputs a second (docs/RELIABILITY.md). A report still shows the whole stack of the
# bad access; run the input again with ASAN_OPTIONS=detect_leaks=1 for the allocation's whole stack.
service_asan_options="detect_leaks=1:abort_on_error=1:malloc_context_size=5"
[[ -n ${ASAN_OPTIONS:-} ]] && service_asan_options=$ASAN_OPTIONS
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

keep_logs() {
  if ls fuzz-*.log >/dev/null 2>&1; then
    mkdir -p "logs-$1" && mv fuzz-*.log "logs-$1/"
  fi
}

# Seeds of the model-file reader: the committed ones and the complete example of the format's
# description.
seed_model_files() {
  mkdir -p "$work/seed-model-file"
  sed -n '/^## A complete example/,$p' "$source/docs/MODEL-FORMAT.md" | sed -n '/^```json$/,/^```$/p' | sed '1d;$d' \
    >"$work/seed-model-file/format-example.json"
}

# Seeds of the import: each document of freecad-common as a zip holding only its Document.xml
# (the archive's structure) and as the text of its Document.xml (which the harness wraps).
seed_import() {
  mkdir -p "$work/seed-import"
  [[ -d /usr/share/freecad ]] || return 0
  python3 - /usr/share/freecad "$work/seed-import" <<'PY'
import os, sys, zipfile
corpus, target = sys.argv[1], sys.argv[2]
number = 0
for folder, _, names in sorted(os.walk(corpus)):
    for name in sorted(names):
        path = os.path.join(folder, name)
        if not name.lower().endswith(".fcstd") or open(path, "rb").read(4) != b"PK\x03\x04":
            continue
        with zipfile.ZipFile(path) as source:
            text = source.read("Document.xml")
        number += 1
        with zipfile.ZipFile(os.path.join(target, "%02d.FCStd" % number), "w", zipfile.ZIP_DEFLATED) as archive:
            archive.writestr("Document.xml", text)
        open(os.path.join(target, "%02d.xml" % number), "wb").write(text)
PY
}

run() {  # target, binary, seconds, options...
  local target=$1 binary=$2 time=$3
  shift 3
  mkdir -p "$work/corpus-$target"
  "$work/fuzz/$binary" -max_total_time="$time" -print_final_stats=1 -timeout=10 -artifact_prefix="$work/artifacts/" \
    "$@"
}

# The inputs of fuzz/findings, each once and in a process of its own, before a target fuzzes: every
# fault found and mended stays mended (a finding that fails again stops the run like a new one). A
# process of its own, because a harness keeps some state from one input to the next (the model it
# read once, the samples of whole checks): a finding is sure to show only as the process's first input.
replay_findings() {  # binary, pattern of fuzz/findings
  local binary=$1 pattern=$2 inputs
  shopt -s nullglob
  inputs=("$source"/fuzz/findings/$pattern)
  shopt -u nullglob
  ((${#inputs[@]})) || return 0
  echo "[fuzz/run.sh] $binary: the ${#inputs[@]} inputs of fuzz/findings, once each"
  local input
  for input in "${inputs[@]}"; do
    "$work/fuzz/$binary" "$input" >"$work/findings-$binary.log" 2>&1 || {
      cat "$work/findings-$binary.log"
      echo "[fuzz/run.sh] $binary: $input fails again"
      return 1
    }
  done
}

for target in $targets; do
  case $target in
    service)
      for testMode in 0 1; do
        ASAN_OPTIONS=$service_asan_options QOR_TEST_MODE="$testMode" replay_findings qor_service_fuzzer '*.bin'
      done
      half=$(((seconds + 1) / 2))
      for testMode in 0 1; do
        echo "[fuzz/run.sh] service: ${half} s with the read guard's gate $([ "$testMode" = 1 ] && echo open || echo closed)"
        ASAN_OPTIONS=$service_asan_options QOR_TEST_MODE="$testMode" run service qor_service_fuzzer "$half" -max_len=4096 -len_control=0 -entropic=0 "$@" \
          "$work/corpus-service" "$source/fuzz/corpus"
        keep_logs "service-gate-$testMode"
      done
      ;;
    model-file)
      replay_findings qor_model_file_fuzzer 'model-file-*'
      seed_model_files
      echo "[fuzz/run.sh] model-file: ${seconds} s"
      run model-file qor_model_file_fuzzer "$seconds" -max_len=16384 -dict="$source/fuzz/model-file.dict" "$@" \
        "$work/corpus-model-file" "$source/fuzz/corpus-model-file" "$work/seed-model-file"
      keep_logs model-file
      ;;
    import)
      replay_findings qor_freecad_import_fuzzer 'import-*'
      seed_import
      echo "[fuzz/run.sh] import: ${seconds} s"
      run import qor_freecad_import_fuzzer "$seconds" -max_len=65536 -dict="$source/fuzz/freecad-document.dict" "$@" \
        "$work/corpus-import" "$work/seed-import"
      keep_logs import
      ;;
    *)
      echo "fuzz/run.sh: unknown target \"$target\" (service, model-file, import)" >&2
      exit 2
      ;;
  esac
done
