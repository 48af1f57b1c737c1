#!/usr/bin/env bash
# The README's .deb recipe, as written, on a bare root of this machine's
# release: its own set-up command installs every tool it needs, and a .deb
# comes out. The root is unpacked afresh, /proc, /sys and /dev are mounted
# in it and always unmounted.
# Usage: package_recipe.sh SOURCE_DIR BASE_TARBALL WORK_DIR (WORK_DIR is emptied first)
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=../../tools/bare_root.sh
source "$(dirname "$0")/../../tools/bare_root.sh"
((EUID == 0)) || { echo "package_recipe: a chroot needs root; skipped"; exit 77; }
src=$(realpath "$1")
base=$2
work=$3
[[ -s $base ]] || fail "no bare base at $base"

# The recipe: the README's block that starts with the package set-up, up to
# the cpack line; installing the .deb is not part of building it.
recipe=$(awk '/^```/ { if (block) exit; next }
              /^bash tools\/install_deps.sh package$/ { block = 1 }
              block { print } block && /cpack -G DEB/ { exit }' "$src/README.md")
grep -q 'cpack -G DEB' <<<"$recipe" || fail "README.md has no block from 'bash tools/install_deps.sh package' to cpack"

cleanup() {
  unmount_all
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP
for mount_point in $(leftover_mounts "$work/root"); do umount -l "$mount_point"; done
rm -rf --one-file-system "$work"
mkdir -p "$work/root"
tar -C "$work/root" -xzf "$base" || fail "could not unpack $base"
copy_tree "$src" "$work/root/velkari"
cp /etc/resolv.conf "$work/root/etc/resolv.conf"
mount_system "$work/root"

note "the recipe on a bare root:"
printf '%s\n' "$recipe"
# set -x shows each of the README's lines as it runs.
if ! chroot "$work/root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  HOME=/root LC_ALL=C.UTF-8 bash -c "set -eux; cd /velkari; $recipe" >"$work/recipe.log" 2>&1; then
  tail -n 40 "$work/recipe.log" >&2
  fail "the README's .deb recipe failed on a bare root"
fi
debs=("$work"/root/velkari/build/release/velkari_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "the recipe made ${#debs[@]} packages: ${debs[*]}"
[[ $(dpkg-deb -f "${debs[0]}" Package) == velkari ]] || fail "${debs[0]} is not the game's package"
note "made ${debs[0]##*/}"
note "passed"
