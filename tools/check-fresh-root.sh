#!/usr/bin/env bash
# Tries the project on a fresh machine: makes a minimal Debian 12 root with debootstrap holding
# only what a new machine of this kind has (cmake, ninja-build, g++, git, python3, libgtest-dev,
# libgmock-dev, libbenchmark-dev), then runs, each in a clean clone of this tree's HEAD inside it:
#   - the README's two Quick start commands, exactly as the README shows them;
#   - the same two in a copy of the root without libbenchmark-dev;
#   - .ci/run (in the first root, after the Quick start runs).
# Prints each run's exit code and time, and fails if any run failed. Takes a while (the CI run
# installs its packages and builds everything), so CI does not run it; run it before closing any
# change to an install step. Needs root, network access to the Debian mirror, and about 6 GB.
#
#   tools/check-fresh-root.sh [--work DIR] [--keep]
#     --work DIR  where the roots are made (default: /var/tmp/qor-fresh-root); emptied first
#     --keep      leave the roots in place afterwards (to look into a failed run)
# MIRROR names the Debian mirror (default http://deb.debian.org/debian). Each run's output is in
# DIR/<run>.log.
set -euo pipefail
source_tree=$(cd "$(dirname "$0")/.." && pwd)
mirror=${MIRROR:-http://deb.debian.org/debian}
arguments=("$@")
work=/var/tmp/qor-fresh-root
keep=no
while [[ $# -gt 0 ]]; do
  case $1 in
    --work) work=$(realpath -m "$2"); shift 2 ;;
    --keep) keep=yes; shift ;;
    *) echo "usage: $0 [--work DIR] [--keep]" >&2; exit 2 ;;
  esac
done
[[ $(id -u) -eq 0 ]] || { echo "check-fresh-root: debootstrap and chroot need root" >&2; exit 1; }
if ! command -v debootstrap >/dev/null; then
  # The package lists may be stale on a fresh machine: refresh them once if the install fails.
  apt-get install -y debootstrap || { apt-get update && apt-get install -y debootstrap; }
fi

# The Quick start commands: the two lines of the first sh block after the "## Quick start" heading.
mapfile -t quick_start < <(awk '/^## Quick start$/ { q = 1; next }
  q && /^```sh$/ { inside = 1; next } inside && /^```$/ { exit } inside { print }' "$source_tree/README.md")
if [[ ${#quick_start[@]} -ne 2 ]]; then
  echo "check-fresh-root: the README's Quick start block has ${#quick_start[@]} commands, not 2" >&2
  exit 1
fi

# The roots' system folders are mounted in a mount namespace of this script's own, so they are
# never seen by the host and vanish with the script, however it ends. The script runs itself
# again inside one; the outer run removes the roots once no mount is left in them.
if [[ ${QOR_FRESH_ROOT_INNER:-} != 1 ]]; then
  if grep -q " $work/" /proc/mounts; then
    echo "check-fresh-root: something is still mounted under $work; not touching it" >&2
    exit 1
  fi
  status=0
  QOR_FRESH_ROOT_INNER=1 unshare --mount --propagation private "$0" "${arguments[@]}" || status=$?
  if [[ $keep == no ]] && ! grep -q " $work/" /proc/mounts; then rm -rf "$work/full" "$work/no-benchmark"; fi
  exit $status
fi

# What the builds and their tests use of the system: processes, devices (debootstrap made the
# nodes) and shared memory.
mount_system() {
  local root=$1
  mount -t proc proc "$root/proc"
  mount -t sysfs -o ro sysfs "$root/sys"
  mkdir -p "$root/dev/shm"
  mount -t tmpfs tmpfs "$root/dev/shm"
}

rm -rf "$work"
mkdir -p "$work"
packages=cmake,ninja-build,g++,git,python3,libgtest-dev,libgmock-dev,libbenchmark-dev
echo "check-fresh-root: debootstrap bookworm with $packages"
start=$(date +%s)
debootstrap --variant=minbase --include="$packages" bookworm "$work/full" "$mirror" >"$work/debootstrap.log" 2>&1 ||
  { tail -n 30 "$work/debootstrap.log"; echo "check-fresh-root: debootstrap failed (log: $work/debootstrap.log)" >&2; exit 1; }
# A machine of this kind has its package lists (debootstrap leaves them empty) and a name server.
cp -L /etc/resolv.conf "$work/full/etc/resolv.conf"
chroot "$work/full" apt-get update >>"$work/debootstrap.log" 2>&1
echo "check-fresh-root: root made in $(($(date +%s) - start)) s"
cp -a "$work/full" "$work/no-benchmark"
chroot "$work/no-benchmark" dpkg --purge libbenchmark-dev >>"$work/debootstrap.log" 2>&1
mount_system "$work/full"
mount_system "$work/no-benchmark"

# This tree's HEAD, committed, as a bundle each clean clone is made from.
git -C "$source_tree" bundle create "$work/source.bundle" HEAD 2>/dev/null
for root in "$work/full" "$work/no-benchmark"; do cp "$work/source.bundle" "$root/tmp/source.bundle"; done

results=()
failed=0
# run NAME ROOT COMMAND: runs COMMAND as root in a clean clone /clones/NAME inside ROOT.
run() {
  local name=$1 root=$2 command=$3 status=0 begin
  begin=$(date +%s)
  echo "check-fresh-root: $name: $command"
  chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive CMAKE_BUILD_PARALLEL_LEVEL=4 QOR_FUZZ_BUILD_JOBS=4 \
    /bin/bash -c "set -e; git -c advice.detachedHead=false clone -q /tmp/source.bundle /clones/$name && cd /clones/$name && $command" \
    >"$work/$name.log" 2>&1 || status=$?
  local line
  line=$(printf '%-32s exit %3d  %5d s' "$name" "$status" "$(($(date +%s) - begin))")
  echo "check-fresh-root: $line"
  results+=("$line")
  [[ $status -eq 0 ]] || failed=1
}

run quick-start-1 "$work/full" "${quick_start[0]}"
run quick-start-2 "$work/full" "${quick_start[1]}"
run quick-start-1-no-benchmark "$work/no-benchmark" "${quick_start[0]}"
run quick-start-2-no-benchmark "$work/no-benchmark" "${quick_start[1]}"
run ci "$work/full" "bash .ci/run"

echo "check-fresh-root: results (logs in $work/<run>.log):"
printf '  %s\n' "${results[@]}"
exit $failed
