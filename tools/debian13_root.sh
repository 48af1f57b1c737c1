#!/usr/bin/env bash
# The test command again, on a bare Debian 13 root made by debootstrap under
# build/debian-13 (outside git; a finished root is reused by a later run),
# from the mirror this machine's apt uses. Runs as root: debootstrap, mount
# and chroot need it. Everything it mounts is unmounted on the way out, pass
# or fail.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=bare_root.sh
source "$src/tools/bare_root.sh"
trixie=$src/build/debian-13

trap unmount_all EXIT
trap 'exit 143' TERM INT HUP

for mount_point in $(leftover_mounts "$trixie/root"); do umount -l "$mount_point"; done
[[ -z $(leftover_mounts "$trixie/root") ]] ||
  { echo "debian13_root: still mounted in the root: $(leftover_mounts "$trixie/root")" >&2; exit 1; }
if [[ ! -e $trixie/ready ]]; then
  command -v debootstrap >/dev/null ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap >/dev/null
  rm -rf --one-file-system "$trixie"
  mkdir -p "$trixie"
  echo "velkari: making a bare Debian 13 root with debootstrap (its log: ${trixie#"$src"/}/debootstrap.log)"
  debootstrap_root trixie "$trixie/root" "$trixie/debootstrap.log" ||
    { echo "debian13_root: no bare Debian 13 root" >&2; exit 1; }
  touch "$trixie/ready"
fi
echo "velkari: copying the tree into the root and running the test command there"
rm -rf "$trixie/root/velkari"
copy_tree "$src" "$trixie/root/velkari"
cp /etc/resolv.conf "$trixie/root/etc/resolv.conf"
mount_system "$trixie/root"
chroot "$trixie/root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  HOME=/root LC_ALL=C.UTF-8 CI="${CI:-}" VELKARI_STAGE=debian-13 VELKARI_ROOT_SEEN_AS="$trixie/root" \
  bash /velkari/tools/test.sh
