#!/usr/bin/env bash
# Checks the installed package the way a user meets it: installs the library and the embedded
# platform into a fresh temporary prefix, moves the prefix (the package must not depend on where
# it was installed), then configures, builds, installs and runs tests/consumer against that
# prefix alone, with LD_LIBRARY_PATH unset. Everything temporary is removed on exit.
#
#   tools/check-consumer.sh                   configures and builds the project with the release
#                                             preset in build/package (or $QOR_PACKAGE_BUILD_DIR)
#   tools/check-consumer.sh --from-build DIR  installs what DIR holds, without building it (the
#                                             CTest test package.consumer does this)
#
# CMAKE names the cmake to use (default: cmake on PATH); CXX, if set, the consumer's compiler.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake_bin=${CMAKE:-cmake}

build=""
case "${1:-}" in
  "") ;;
  --from-build)
    [[ $# -eq 2 ]] || { echo "usage: $0 [--from-build BUILD_DIR]" >&2; exit 2; }
    build=$2 ;;
  *) echo "usage: $0 [--from-build BUILD_DIR]" >&2; exit 2 ;;
esac

if [[ -z $build ]]; then
  build=$(realpath -m "${QOR_PACKAGE_BUILD_DIR:-$root/build/package}")
  (cd "$root" && "$cmake_bin" --preset release -B "$build" -DQOR_BUILD_TESTS=OFF -DQOR_BUILD_EXAMPLES=OFF \
     -DQOR_BUILD_BENCHMARKS=OFF -DQOR_BUILD_FUZZERS=OFF)
  "$cmake_bin" --build "$build"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/qor-consumer.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$cmake_bin" --install "$build" --prefix "$work/staged"
mv "$work/staged" "$work/prefix"
prefix=$work/prefix

generator=()
if command -v ninja >/dev/null; then generator=(-G Ninja); fi
"$cmake_bin" -S "$root/tests/consumer" -B "$work/build" "${generator[@]}" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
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
echo "check-consumer: the installed package builds and runs in a consumer project"
