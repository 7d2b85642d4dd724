#!/usr/bin/env bash
# Holds the platform contract's list of symbols (docs/PLATFORM-CONTRACT.md, between the markers
# <!-- library-symbols --> and <!-- /library-symbols -->, one "- `symbol`" line each, demangled)
# against the symbols that the built library takes from outside itself, both ways: a symbol the
# library needs that the list lacks, or a listed one it no longer needs, fails the check. A symbol
# marked "(unoptimised builds)" may be missing from an optimised build's needs.
#
#   tools/check-contract-symbols.sh LIBRARY [CONTRACT_DOC]
#
# LIBRARY is the shared library (its undefined dynamic symbols) or the static archive (what its
# objects use and none of them defines). Symbols of the C and C++ runtimes are left out: in a
# shared library by their symbol versions (GLIBC_, GLIBCXX_, CXXABI_, GCC_), in an archive by the
# runtimes' own libraries. Needs binutils (nm, c++filt).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
library=${1:?usage: $0 LIBRARY [CONTRACT_DOC]}
doc=${2:-$root/docs/PLATFORM-CONTRACT.md}
work=$(mktemp -d "${TMPDIR:-/tmp}/qor-contract-symbols.XXXXXX")
trap 'rm -rf "$work"' EXIT

runtime_version='@+(GLIBC|GLIBCXX|CXXABI|GCC)_'
case "$library" in
  *.a)
    # Defined anywhere in the archive, or by the C and C++ runtimes: not the platform's.
    nm --defined-only "$library" 2>/dev/null | awk 'NF == 3 { print $3 }' | sort -u >"$work/defined"
    cxx=${CXX:-c++}
    for runtime in libstdc++.so libgcc_s.so.1 libc.so.6 libm.so.6; do
      file=$("$cxx" -print-file-name="$runtime")
      [[ -e $file ]] && nm -D --defined-only "$file" | awk '{ sub(/@.*/, "", $NF); print $NF }'
    done | sort -u >>"$work/defined"
    sort -u -o "$work/defined" "$work/defined"
    nm --undefined-only "$library" | awk '$1 == "U" { print $2 }' | sort -u | comm -23 - "$work/defined" >"$work/raw"
    ;;
  *)
    nm -D --undefined-only "$library" | awk '$1 == "U" { print $2 }' | grep -Ev "$runtime_version" |
      sed 's/@.*//' | sort -u >"$work/raw"
    ;;
esac
c++filt <"$work/raw" | sort -u >"$work/needed"

# "- `symbol`" is needed by every build; "- `symbol` (unoptimised builds)" by a Debug build only,
# so an optimised build may lack it.
sed -n '/<!-- library-symbols -->/,/<!-- \/library-symbols -->/p' "$doc" >"$work/section"
sed -n 's/^- `\(.*\)`$/\1/p' "$work/section" | sort >"$work/required"
sed -n 's/^- `\(.*\)` (unoptimised builds)$/\1/p' "$work/section" | sort >"$work/optional"
sort "$work/required" "$work/optional" >"$work/listed"
if [[ ! -s $work/listed ]]; then
  echo "check-contract-symbols: $doc lists no symbol between its markers" >&2
  exit 1
fi
status=0
if duplicates=$(uniq -d "$work/listed") && [[ -n $duplicates ]]; then
  echo "check-contract-symbols: listed twice in $doc:" >&2
  sed 's/^/  /' <<<"$duplicates" >&2
  status=1
fi
sort -u -o "$work/listed" "$work/listed"
if missing=$(comm -23 "$work/needed" "$work/listed") && [[ -n $missing ]]; then
  echo "check-contract-symbols: the library needs these symbols of the platform, which $doc does not list:" >&2
  sed 's/^/  /' <<<"$missing" >&2
  status=1
fi
if stale=$(comm -13 "$work/needed" "$work/required") && [[ -n $stale ]]; then
  echo "check-contract-symbols: $doc lists these symbols, which the library does not need:" >&2
  sed 's/^/  /' <<<"$stale" >&2
  status=1
fi
[[ $status -eq 0 ]] && echo "check-contract-symbols: the $(wc -l <"$work/needed") symbols the library needs are the ones listed"
exit $status
