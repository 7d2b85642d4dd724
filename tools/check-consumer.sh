#!/usr/bin/env bash
# Checks the library the ways a user meets it. Everything temporary is removed on exit.
#   1. The installed package: installs the library and the embedded platform into a fresh
#      temporary prefix, moves the prefix (the package must not depend on where it was installed),
#      then configures, builds, installs and runs tests/consumer against that prefix alone (a
#      project with no C++ standard of its own), with LD_LIBRARY_PATH unset. The shared libraries
#      must carry a SONAME.
#   2. The README's complete consumer, extracted from the README as it stands, built in the same
#      consumer project and run.
#      The README's module test too (GoogleTest and QOR::EmbeddedTesting): it writes its golden
#      model, matches it, and fails with the difference on a changed one.
#   3. The pkg-config line: c++ -std=c++20 main.cpp $(pkg-config --cflags --libs QORSpecUtilities),
#      for both consumers and a user of the model files, run without LD_LIBRARY_PATH.
#   4. (Not with --from-build.) A parent project that adds the source tree with add_subdirectory,
#      with static libraries, and with GoogleTest, Google Benchmark, the JSON package and Doxygen
#      all out of reach: it must build the two libraries and nothing that needs them.
#
#   tools/check-consumer.sh                   configures and builds the project with the release
#                                             preset in build/package (or $QOR_PACKAGE_BUILD_DIR)
#   tools/check-consumer.sh --from-build DIR  checks 1 to 3 with what DIR holds, without building
#                                             it (the CTest test package.consumer does this)
#
# CMAKE names the cmake to use (default: cmake on PATH); CXX, if set, the consumers' compiler.
# Installs Debian's pkg-config and binutils (readelf) when they are missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake_bin=${CMAKE:-cmake}
cxx=${CXX:-c++}

build=""
case "${1:-}" in
  "") ;;
  --from-build)
    [[ $# -eq 2 ]] || { echo "usage: $0 [--from-build BUILD_DIR]" >&2; exit 2; }
    build=$2 ;;
  *) echo "usage: $0 [--from-build BUILD_DIR]" >&2; exit 2 ;;
esac
subproject=yes
[[ -n $build ]] && subproject=no
if ! command -v pkg-config >/dev/null || ! command -v readelf >/dev/null; then
  # The package lists may be stale on a fresh machine: refresh them once if the install fails.
  apt-get install -y pkg-config binutils || { apt-get update && apt-get install -y pkg-config binutils; }
fi

if [[ -z $build ]]; then
  build=$(realpath -m "${QOR_PACKAGE_BUILD_DIR:-$root/build/package}")
  (cd "$root" && "$cmake_bin" --preset release -B "$build" -DQOR_BUILD_TESTS=OFF -DQOR_BUILD_EXAMPLES=OFF \
     -DQOR_BUILD_BENCHMARKS=OFF -DQOR_BUILD_DOCS=OFF -DQOR_BUILD_FUZZERS=OFF)
  "$cmake_bin" --build "$build"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/qor-consumer.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The README's consumer: the cpp block right after the marker line, exactly as the README shows it.
readme_consumer=$work/readme_consumer.cpp
"$root/tools/extract-readme-consumer.sh" "$root/README.md" >"$readme_consumer"
# The README's module test, with its golden model.
readme_module_test=$work/readme_module_test.cpp
"$root/tools/extract-readme-consumer.sh" "$root/README.md" "complete module test" >"$readme_module_test"

generator=()
if command -v ninja >/dev/null; then generator=(-G Ninja); fi

# 1 and 2: the installed package in a CMake project.
"$cmake_bin" --install "$build" --prefix "$work/staged"
mv "$work/staged" "$work/prefix"
prefix=$work/prefix
"$cmake_bin" -S "$root/tests/consumer" -B "$work/build" "${generator[@]}" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
  -DQOR_README_CONSUMER="$readme_consumer" -DQOR_README_MODULE_TEST="$readme_module_test"
# The package must come from this prefix, not from one installed elsewhere on the machine.
found=$(sed -n 's/^QORSpecUtilities_DIR:PATH=//p' "$work/build/CMakeCache.txt")
if [[ $found != "$prefix"/* ]]; then
  echo "check-consumer: the consumer found the package in '$found', not under $prefix" >&2
  exit 1
fi
"$cmake_bin" --build "$work/build"
"$cmake_bin" --install "$work/build" --prefix "$work/app"

# Built against the prefix, and installed on its own: both run without LD_LIBRARY_PATH.
env -u LD_LIBRARY_PATH "$work/build/qor_consumer"
env -u LD_LIBRARY_PATH "$work/app/bin/qor_consumer"
env -u LD_LIBRARY_PATH "$work/build/qor_readme_consumer"
# The module test: the first run writes its golden file, the second holds the model against it, and
# a golden file changed by hand must make it fail.
if [[ -x $work/build/qor_readme_module_test ]]; then
  (cd "$work" && QOR_UPDATE_GOLDEN=1 env -u LD_LIBRARY_PATH "$work/build/qor_readme_module_test" >/dev/null)
  (cd "$work" && env -u LD_LIBRARY_PATH "$work/build/qor_readme_module_test" >/dev/null)
  golden=$(find "$work/golden" -name '*.json' | head -n 1)
  sed -i 's/"Length": 20.0/"Length": 21.0/' "$golden"
  if (cd "$work" && env -u LD_LIBRARY_PATH "$work/build/qor_readme_module_test" >"$work/module.out"); then
    echo "check-consumer: the README's module test passed against a changed golden file" >&2
    exit 1
  fi
  grep -q 'Length: value: 21.0 -> 20.0' "$work/module.out" || {
    echo "check-consumer: the README's module test did not print the difference" >&2; cat "$work/module.out" >&2; exit 1; }
  echo "check-consumer: the README's module test writes, matches and explains its golden model"
fi

pc_file=$(find "$prefix" -name QORSpecUtilities.pc -path '*/pkgconfig/*' | head -n 1)
[[ -n $pc_file ]] || { echo "check-consumer: no QORSpecUtilities.pc under $prefix" >&2; exit 1; }
libdir=$(dirname "$(dirname "$pc_file")")
for library in QORSpecUtilities QOREmbeddedPlatform; do
  [[ -e $libdir/lib$library.so ]] || continue  # a static build has no SONAME to carry
  soname=$(readelf -d "$libdir/lib$library.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  if [[ $soname != lib$library.so.* || ! -e $libdir/$soname ]]; then
    echo "check-consumer: lib$library.so has SONAME '$soname', not a versioned file of $libdir" >&2
    exit 1
  fi
done

# 3: the pkg-config line, for both consumers, and for a user of the model files when the prefix
# holds them.
pkg_config_consumers=("$root/tests/consumer/main.cpp" "$readme_consumer")
if compgen -G "$libdir/libQOREmbeddedModelFiles.*" >/dev/null; then
  pkg_config_consumers+=("$root/tests/consumer/model_files.cpp")
fi
for source in "${pkg_config_consumers[@]}"; do
  flags=$(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs QORSpecUtilities)
  # shellcheck disable=SC2086  # the flags are words
  "$cxx" -std=c++20 "$source" $flags -o "$work/pkg-config-consumer"
  env -u LD_LIBRARY_PATH "$work/pkg-config-consumer"
done
echo "check-consumer: the installed package builds and runs in a CMake project and with pkg-config"

# 4: a parent project with add_subdirectory, static libraries, no test or benchmark package.
if [[ $subproject == yes ]]; then
  unreachable=()
  for package in GTest GMock benchmark nlohmann_json Doxygen; do
    unreachable+=("-DCMAKE_DISABLE_FIND_PACKAGE_$package=ON")
  done
  "$cmake_bin" -S "$root/tests/consumer" -B "$work/parent" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DQOR_SOURCE_DIR="$root" -DBUILD_SHARED_LIBS=OFF -DQOR_README_CONSUMER="$readme_consumer" "${unreachable[@]}"
  "$cmake_bin" --build "$work/parent"
  "$work/parent/qor_consumer"
  "$work/parent/qor_readme_consumer"
  echo "check-consumer: a parent project adds the source tree and builds it without the test packages"
fi
