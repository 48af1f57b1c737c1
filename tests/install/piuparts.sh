#!/usr/bin/env bash
# piuparts installs the .deb in a bare root of this machine's release,
# purges it again, and finds nothing of it left behind and nothing broken.
# Usage: piuparts.sh BUILD_DIR BASE_TARBALL (made by bare_base.sh)
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=../../tools/bare_root.sh
source "$(dirname "$0")/../../tools/bare_root.sh"
((EUID == 0)) || { echo "piuparts: a chroot needs root; skipped"; exit 77; }
build=$(realpath "$1")
base=$2
[[ -s $base ]] || fail "no bare base at $base"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/velkari-piuparts.XXXXXX")
trap 'rm -rf --one-file-system "$scratch"' EXIT
pack_deb "$build" "$scratch"

codename=$(release_codename)
mirror=$(apt_mirror "$codename") || fail "no mirror for piuparts"
# GTK brings dconf, dconf brings systemd, and systemd's tmpfiles make these
# folders while packages install: they are systemd's, not the game's.
systemd_folders=(/root/.ssh/ /var/cache/private/ /var/lib/private/ /var/log/private/
  /var/lib/systemd/coredump/ /var/lib/systemd/pstore/)
ignores=()
for folder in "${systemd_folders[@]}"; do ignores+=("--ignore=$folder"); done
note "piuparts on Debian $codename from $mirror"
if ! piuparts --basetgz="$base" --distribution="$codename" --mirror="$mirror main" \
  "${ignores[@]}" "$DEB" >"$scratch/piuparts.log" 2>&1; then
  grep -E '(ERROR|FAIL):' "$scratch/piuparts.log" >&2 || true
  tail -n 40 "$scratch/piuparts.log" >&2
  fail "piuparts failed on ${DEB##*/}"
fi
tail -n 1 "$scratch/piuparts.log"
note "passed"
