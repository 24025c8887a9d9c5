#!/usr/bin/env bash
# Runs the test command as CI runs it, on a machine where nothing has been
# installed by hand: a clean Debian 12 root made with mmdebstrap from the
# archive that this machine's apt is set up for, a fresh clone of the commit
# in it, and `bash .ci/run` inside as root with no standard input and no
# controlling terminal; then, with what that installed, the release's
# suites (`bash release/build.sh --suites`) as a user who is not root, in a
# clone of their own. It prints the time of the root and then each
# stage's, and removes the root and its mounts on every way out.
#   bash release/clean_root.sh [--cores LIST] [COMMIT]
# (as root; COMMIT defaults to HEAD; --cores 0,1 runs it on those cores, as
# taskset -c takes them, to see what a machine of two cores costs)
set -euo pipefail

# The whole script is read before it runs (its body is one function), so
# that a change to this file during the long run cannot change what runs.
main() {
  cd "$(dirname "$0")/.."
  repository=$(pwd)

  cores=""
  if [ "${1:-}" = --cores ]; then
    cores=$2
    shift 2
  fi
  commit=$(git rev-parse --verify "${1:-HEAD}^{commit}")
  if [ "$(id -u)" -ne 0 ]; then
    echo "clean root: run it as root (it mounts and chroots)" >&2
    exit 1
  fi
  bash tests/needs.sh "clean root"

  work=$(mktemp -d "${TMPDIR:-/var/tmp}/clean-root.XXXXXX")
  root=$work/root
  mounted=()
  inside=""
  remove_root() {
    local status=$? i
    trap - EXIT INT TERM HUP
    # A run cut short is ended first: nothing inside may still use the root.
    if [ -n "$inside" ]; then
      kill -TERM -- "-$inside" 2>/dev/null || true
      sleep 2
      kill -KILL -- "-$inside" 2>/dev/null || true
      wait "$inside" 2>/dev/null || true
    fi
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
      umount -R -l "${mounted[i]}" 2>/dev/null || true
    done
    # Nothing is removed through a mount that would not go.
    if ! grep -q " $root" /proc/self/mounts; then rm -rf "$work"; else
      echo "clean root: $root still has mounts; left in place" >&2
    fi
    exit "$status"
  }
  trap remove_root EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  trap 'exit 129' HUP

  # The archive and the options of this machine's apt, from apt's own
  # configuration: its sources files, pasted into the root's, and its
  # Acquire settings (a proxy, a mirror's dates).
  eval "$(apt-config shell list Dir::Etc::sourcelist/f \
    parts Dir::Etc::sourceparts/d)"
  sources=()
  for file in "$list" "${parts%/}"/*.list "${parts%/}"/*.sources; do
    if [ -s "$file" ]; then sources+=("$file"); fi
  done
  if [ "${#sources[@]}" -eq 0 ]; then
    echo "clean root: apt has no sources on this machine" >&2
    exit 1
  fi
  apt-config dump Acquire | sed -n '/^Acquire::/p' >"$work/acquire.conf"

  echo "== clean root: Debian 12 from ${sources[*]}"
  started=$SECONDS
  mmdebstrap --quiet --variant=apt --aptopt="$work/acquire.conf" bookworm \
    "$root" "${sources[@]}"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  # /dev's mounts (/dev/pts, /dev/shm) come with it.
  for point in proc sys dev; do
    mkdir -p "$root/$point"
    mount --rbind "/$point" "$root/$point"
    mount --make-rslave "$root/$point"
    mounted+=("$root/$point")
  done
  mkdir -p "$root/work"
  git clone --quiet --no-local "$repository" "$root/work/main"
  git -C "$root/work/main" checkout --quiet --detach "$commit"
  echo "   made in $((SECONDS - started)) s; commit $commit"

  # No terminal either: a session of its own, as CI's run has.
  run=(setsid --wait chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
    bash -c 'cd /work/main && bash .ci/run')
  if [ -n "$cores" ]; then run=(taskset -c "$cores" "${run[@]}"); fi
  started=$SECONDS
  status=0
  "${run[@]}" </dev/null &
  inside=$!
  wait "$inside" || status=$?
  inside=""
  echo "== clean root: .ci/run ended $status in $((SECONDS - started)) s"
  if [ "$status" -ne 0 ]; then exit "$status"; fi

  # A user of no privilege (written into the root's own files: the root
  # may have no useradd), who owns a clone of the commit and nothing else.
  local id=1500 home=/home/clerk
  echo "clerk:x:$id:$id:clerk:$home:/bin/bash" >>"$root/etc/passwd"
  echo "clerk:x:$id:" >>"$root/etc/group"
  mkdir -p "$root$home"
  git clone --quiet --no-local "$root/work/main" "$root$home/main"
  chown -R "$id:$id" "$root$home"
  run=(setsid --wait chroot --userspec="$id:$id" "$root" /usr/bin/env -i
    HOME="$home" USER=clerk LANG=C.UTF-8
    PATH=/usr/local/bin:/usr/bin:/bin
    bash -c 'cd ~/main && bash release/build.sh --suites')
  if [ -n "$cores" ]; then run=(taskset -c "$cores" "${run[@]}"); fi
  started=$SECONDS
  "${run[@]}" </dev/null &
  inside=$!
  wait "$inside" || status=$?
  inside=""
  echo "== clean root: the release's suites as a user ended $status" \
    "in $((SECONDS - started)) s"
  exit "$status"
}

main "$@"; exit
