#!/usr/bin/env bash
# Runs clang-tidy 14 with the checks of .clang-tidy on the library's sources
# (QORObjectUtilities/QORUtSpecUtilities.m/src/*.cpp), with the compile commands of a build folder.
# Prints every finding, then their count per file and per check; fails on any finding.
#   tools/check-tidy.sh [BUILD_DIR]    (default: build/dev; configured with the dev preset when it
#                                       has no compile_commands.json yet)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/dev}

tidy=clang-tidy-14
if ! command -v "$tidy" >/dev/null; then
  apt-get install -y clang-tidy-14 || { apt-get update && apt-get install -y clang-tidy-14; }
fi
if [[ ! -f $build/compile_commands.json ]]; then
  (cd "$root" && cmake --preset dev -B "$build")
fi

build=$(cd "$build" && pwd)

mapfile -t sources < <(find "$root/QORObjectUtilities/QORUtSpecUtilities.m/src" -maxdepth 1 -name '*.cpp' | sort)
unlisted() {
  local source
  for source in "${sources[@]}"; do
    grep -qF "\"file\": \"$source\"" "$build/compile_commands.json" || echo "$source"
  done
}
# A source added since the build was configured: configuring again lists it.
if [[ -n $(unlisted) ]]; then
  cmake -S "$root" -B "$build" >/dev/null
fi
if [[ -n $(unlisted) ]]; then
  echo "check-tidy: not in $build/compile_commands.json: $(unlisted | tr '\n' ' ')" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# One clang-tidy per source, in parallel, each into a file of its own; then all in source order.
printf '%s\0' "${sources[@]}" |
  xargs -0 -P "$(nproc)" -n 1 sh -c 'out="$2/$(basename "$3")"; "$0" -p "$1" --quiet "$3" >"$out.log" 2>&1; echo $? >"$out.rc"' \
    "$tidy" "$build" "$work"
log=$work/all.log
crashed=0
for source in "${sources[@]}"; do
  out=$work/$(basename "$source")
  grep -vE '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' "$out.log" || true
  [[ $(cat "$out.rc" 2>/dev/null) == 0 ]] || crashed=1
done >"$log"

# A finding is "file:line:col: warning|error: text [check]"; a header's finding is reported once.
findings=$(grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error): ' "$log" | sort -u || true)
if [[ -z $findings ]]; then
  if [[ $crashed -ne 0 ]]; then
    cat "$log"
    echo "check-tidy: clang-tidy failed without a finding" >&2
    exit 1
  fi
  echo "check-tidy: ${#sources[@]} sources, no findings"
  exit 0
fi
cat "$log"
echo
echo "check-tidy: $(wc -l <<<"$findings") findings, per file:"
sed -E "s|^$root/||; s|:[0-9]+:[0-9]+: .*||" <<<"$findings" | sort | uniq -c
echo "check-tidy: per check:"
sed -nE 's/.*\[([^]]+)\]$/\1/p' <<<"$findings" | sort | uniq -c | sort -rn
exit 1
