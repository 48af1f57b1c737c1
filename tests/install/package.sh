#!/usr/bin/env bash
# The .deb: its control fields, the runtime libraries found for the binary,
# the fonts, the files of the installed-paths table under /usr and no other,
# and lintian's word on it: no error and no warning.
# Usage: package.sh BUILD_DIR
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
build=$(realpath "$1")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/velkari-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
pack_deb "$build" "$scratch"
deb=$DEB

note "control fields"
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == velkari ]] || fail "Package: $(field Package)"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ $(field Version) == "$version"-* ]] || fail "Version: $(field Version), not $version with a Debian revision"
[[ $(field Section) == games ]] || fail "Section: $(field Section)"
[[ -n $(field Maintainer) ]] || fail "no Maintainer"
[[ -n $(field Description) ]] || fail "no Description"

# names FIELD: every package name the field holds, alternatives included,
# without versions.
names() { field "$1" | tr ',|' '\n' | sed 's/(.*//; s/ //g'; }
depends_names=$(names Depends)
# Debian 13 gave the libraries built for 64-bit time a "t64" suffix
# (libgtk-3-0t64); either name is the same library.
for package in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 \
  libgtk-3-0 libglib2.0-0 libfontconfig1 libstdc++6; do
  grep -qxF -e "$package" -e "${package}t64" <<<"$depends_names" ||
    fail "Depends does not name $package: $(field Depends)"
done
for package in fonts-freefont-ttf fonts-ipafont-gothic; do
  grep -qxF "$package" <<<"$depends_names" || fail "Depends does not name $package: $(field Depends)"
done
# installed NAME: the package is installed on this machine.
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
# The machine that built the game has its libraries: every dependency (one
# of its alternatives) names a package of this release that is installed.
while read -r group; do
  found=
  # shellcheck disable=SC2013  # package names hold no spaces
  for package in $(sed 's/([^)]*)//g; s/|/ /g' <<<"$group"); do
    if installed "$package"; then found=$package; fi
  done
  [[ -n $found ]] || fail "no package of this machine answers the dependency '$group'"
done < <(field Depends | tr ',' '\n')
# The title bar on Wayland: a libdecor plugin this release has, as the game's
# own packages install one.
recommended=$(names Recommends)
grep -q '^libdecor-0-plugin-1-' <<<"$recommended" || fail "Recommends no libdecor plugin: $(field Recommends)"
found=
for package in $recommended; do
  if installed "$package"; then found=$package; fi
done
[[ -n $found ]] || fail "no recommended libdecor plugin is installed here: $(field Recommends)"

note "contents"
same_paths "the package" "$(expected_paths games deb | sed 's|^|usr/|')" \
  "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | sort)"
dpkg-deb -x "$deb" "$scratch/root"
doc=$scratch/root/usr/share/doc/velkari
changelog_version=$(gzip -dc "$doc/changelog.Debian.gz" | sed -n '1s/^velkari (\([^)]*\)).*/\1/p')
[[ $changelog_version == "$(field Version)" ]] ||
  fail "the changelog's last entry is for '$changelog_version', the package is $(field Version)"

note "copyright: the code generated into the boxes' module, with its own holders"
# Every Files: pattern of the machine-readable copyright, one a line.
listed=$(awk '/^Files:/ { files = 1; sub(/^Files:/, "") } /^[^ ]/ { files = 0 }
              /^ / && files { for (i = 1; i <= NF; i++) print $i }' "$doc/copyright")
module=$scratch/root/usr/libexec/velkari/velkari-dialogs.so
# A protocol's generated code is in the package when the module holds the
# name of the first interface it defines (a build folder may also hold code
# of protocols an older build generated).
compiled_in() {
  local interface
  interface=$(sed -nE 's/^WL_PRIVATE const struct wl_interface ([a-z0-9_]+)_interface = \{$/\1/p' "$1" |
    head -n 1)
  [[ -n $interface ]] && grep -qaF "$interface" "$module"
}
found=0
for code in "$build"/protocols/*-protocol.c; do
  [[ -f $code ]] || continue
  if ! compiled_in "$code"; then
    ! grep -qxF "protocols/${code##*/}" <<<"$listed" ||
      fail "the copyright file lists protocols/${code##*/}, which the package does not hold"
    continue
  fi
  found=1
  for file in "$code" "${code%-protocol.c}-client-protocol.h"; do
    grep -qxF "protocols/${file##*/}" <<<"$listed" ||
      fail "the copyright file does not list protocols/${file##*/}, compiled into the boxes' module"
    while read -r holder; do
      grep -qF "$holder" "$doc/copyright" ||
        fail "the copyright file does not name '$holder', who holds protocols/${file##*/}"
    done < <(sed -nE 's/^ \* Copyright (©|\([cC]\))? *//p' "$file")
  done
done
((found)) || fail "no generated protocol code of $build/protocols is in the boxes' module"

note "lintian: no error, no warning"
status=0
out=$(lintian -EvIL +pedantic --show-overrides --fail-on none "$deb" 2>&1) || status=$?
printf '%s\n' "$out" | grep -v '^running with root privileges' || true
((status == 0)) || fail "lintian could not check the package (status $status)"
! grep -qE '^[EW]: ' <<<"$out" || fail "lintian: $(grep -E '^[EW]: ' <<<"$out")"
note "passed"
