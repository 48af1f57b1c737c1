#!/usr/bin/env bash
# The test command again, on a bare Debian 13 root made by debootstrap under
# build/debian-13 (outside git; a finished root is reused by a later run).
# Runs as root: debootstrap, mount and chroot need it. Everything it mounts
# is unmounted on the way out, pass or fail.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
trixie=$src/build/debian-13

mounted=()
unmount_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -R "${mounted[i]}" 2>/dev/null || umount -R -l "${mounted[i]}" || true
  done
  mounted=()
}
trap unmount_all EXIT
trap 'exit 143' TERM INT HUP

mount_in() { # mount_in TARGET MOUNT-ARGS...
  local target=$trixie/root$1
  shift
  mkdir -p "$target"
  mount "$@" "$target"
  mounted+=("$target")
}

# Mounts that a run killed on its way left in the root, deepest first.
leftover_mounts() {
  awk -v root="$trixie/root/" 'index($2, root) == 1 { print $2 }' /proc/mounts | sort -r
}

for mount_point in $(leftover_mounts); do umount -l "$mount_point"; done
[[ -z $(leftover_mounts) ]] || { echo "debian13_root: still mounted in the root: $(leftover_mounts)" >&2; exit 1; }
if [[ ! -e $trixie/ready ]]; then
  command -v debootstrap >/dev/null ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap >/dev/null
  rm -rf --one-file-system "$trixie"
  mkdir -p "$trixie"
  debootstrap --variant=minbase trixie "$trixie/root" http://deb.debian.org/debian \
    >"$trixie/debootstrap.log" 2>&1 ||
    { tail -n 30 "$trixie/debootstrap.log" >&2; echo "debian13_root: debootstrap of Debian 13 failed" >&2; exit 1; }
  # No service starts inside the root while packages install.
  printf '#!/bin/sh\nexit 101\n' >"$trixie/root/usr/sbin/policy-rc.d"
  chmod 755 "$trixie/root/usr/sbin/policy-rc.d"
  touch "$trixie/ready"
fi
# A copy of the tree, so that the root's builds never meet this machine's in
# build/: the files git knows and those not yet added, as they stand.
rm -rf "$trixie/root/velkari"
mkdir "$trixie/root/velkari"
(cd "$src" && git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do
    if [[ -e $file || -L $file ]]; then printf '%s\0' "$file"; fi
  done | tar -c --null -T - | tar -x -C "$trixie/root/velkari")
cp /etc/resolv.conf "$trixie/root/etc/resolv.conf"
mount_in /proc -t proc proc
mount_in /sys -t sysfs sysfs
# A slave copy of /dev: unmounting it never reaches the machine's own.
mount_in /dev --rbind /dev
mount --make-rslave "$trixie/root/dev"
chroot "$trixie/root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  HOME=/root LC_ALL=C.UTF-8 CI="${CI:-}" bash /velkari/tools/test.sh
