#!/usr/bin/env bash
# Builds the library for a host's platform the way a host does, with the minimal platform
# (platform-minimal/) standing for the host's. Everything temporary is removed on exit.
#   1. Builds and installs the minimal platform, a CMake project of its own, into a fresh prefix.
#   2. Configures the library with -DQOR_PLATFORM_PACKAGE=QORMinimalPlatform
#      -DQOR_PLATFORM_TARGET=QOR::MinimalPlatform against that prefix, builds it and installs it
#      into the same prefix, with the conformance kit.
#   3. Checks that nothing installed names the embedded platform: no library of it, no NEEDED
#      entry (readelf), no mention in the CMake package files or the pkg-config file.
#   4. Builds platform-minimal/tests against the prefix alone and runs them: the conformance kit
#      and the library's services on the minimal platform.
#
#   tools/check-host-build.sh
# CMAKE names the cmake to use (default: cmake on PATH). Installs Debian's binutils (readelf)
# when it is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake_bin=${CMAKE:-cmake}
if ! command -v readelf >/dev/null; then
  apt-get install -y binutils || { apt-get update && apt-get install -y binutils; }
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
jobs=${QOR_HOST_BUILD_JOBS:-6}
configure=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix")

echo "== 1. the minimal platform"
"$cmake_bin" -S "$root/platform-minimal" -B "$work/platform" "${configure[@]}" >"$work/platform.log"
"$cmake_bin" --build "$work/platform" -j "$jobs" >>"$work/platform.log" || { cat "$work/platform.log"; exit 1; }
"$cmake_bin" --install "$work/platform" >>"$work/platform.log"

echo "== 2. the library for it"
"$cmake_bin" -S "$root" -B "$work/library" "${configure[@]}" -DQOR_PLATFORM_PACKAGE=QORMinimalPlatform \
  -DQOR_PLATFORM_TARGET=QOR::MinimalPlatform -DQOR_BUILD_BENCHMARKS=OFF -DQOR_BUILD_DOCS=OFF \
  -DQOR_WARNINGS_AS_ERRORS=ON >"$work/library.log" || { cat "$work/library.log"; exit 1; }
grep -i "platform" "$work/library.log" | sed 's/^/   configure: /' || true
"$cmake_bin" --build "$work/library" -j "$jobs" >>"$work/library.log" || { tail -50 "$work/library.log"; exit 1; }
"$cmake_bin" --install "$work/library" >>"$work/library.log"

echo "== 3. no trace of the embedded platform"
traces=0
if compgen -G "$prefix/lib*/libQOREmbedded*" >/dev/null || compgen -G "$prefix/lib*/*/libQOREmbedded*" >/dev/null; then
  echo "an embedded platform library is installed:"; ls "$prefix"/lib*/libQOREmbedded* 2>/dev/null || true
  traces=1
fi
while IFS= read -r library; do
  if readelf -d "$library" | grep NEEDED | grep -q QOREmbedded; then
    echo "$library needs the embedded platform:"; readelf -d "$library" | grep NEEDED
    traces=1
  fi
done < <(find "$prefix" -name 'libQOR*.so*' -type f)
if grep -rl "QOREmbedded\|EmbeddedPlatform" "$prefix"/lib*/cmake "$prefix"/lib*/pkgconfig 2>/dev/null; then
  echo "the package files above name the embedded platform"
  traces=1
fi
readelf -d "$(find "$prefix" -name 'libQORSpecUtilities.so.*' -type f | head -1)" | grep -q 'NEEDED.*libQORMinimalPlatform' ||
  { echo "the library does not name the minimal platform as NEEDED"; traces=1; }
[[ $traces -eq 0 ]] || exit 1
echo "   none: the library needs $(readelf -d "$(find "$prefix" -name 'libQORSpecUtilities.so.*' -type f | head -1)" |
  sed -n 's/.*NEEDED.*\[\(libQOR[^]]*\)\]/\1/p' | tr '\n' ' ')"

echo "== 4. the conformance kit and the services on the minimal platform"
"$cmake_bin" -S "$root/platform-minimal/tests" -B "$work/tests" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" >"$work/tests.log" || { cat "$work/tests.log"; exit 1; }
"$cmake_bin" --build "$work/tests" -j "$jobs" >>"$work/tests.log" || { cat "$work/tests.log"; exit 1; }
(cd "$work/tests" && env -u LD_LIBRARY_PATH ctest --output-on-failure)
echo "host build: passed"
