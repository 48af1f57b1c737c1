#!/usr/bin/env bash
# Makes, once for a run of the tests, the bare root that the piuparts and
# package-recipe tests start from: a minbase debootstrap of this machine's
# release from its own mirror, tarred as piuparts reads a base.
# Usage: bare_base.sh TARBALL
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=../../tools/bare_root.sh
source "$(dirname "$0")/../../tools/bare_root.sh"
((EUID == 0)) || { echo "bare_base: debootstrap needs root; skipped"; exit 77; }
tarball=$1
mkdir -p "$(dirname "$tarball")"
work=$(mktemp -d "$(dirname "$tarball")/bare-base.XXXXXX")
trap 'rm -rf --one-file-system "$work"' EXIT
codename=$(release_codename)
note "debootstrap --variant=minbase $codename"
debootstrap_root "$codename" "$work/root" "$work/debootstrap.log" || fail "no bare root of Debian $codename"
tar -C "$work/root" -czf "$work/base.tar.gz" . || fail "could not tar the bare root"
mv "$work/base.tar.gz" "$tarball"
note "made $tarball"
