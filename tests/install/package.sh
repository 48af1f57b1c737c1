#!/usr/bin/env bash
# The .deb: its control fields, the runtime libraries found for the binary,
# the fonts, and the files of the installed-paths table under /usr, no other.
# Usage: package.sh BUILD_DIR BINDIR
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
build=$1 bindir=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/velkari-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
(cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch" >cpack.log 2>&1) ||
  { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB failed"; }
debs=("$scratch"/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "cpack made ${#debs[@]} packages: ${debs[*]}"
deb=${debs[0]}

note "control fields"
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == velkari ]] || fail "Package: $(field Package)"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version), not $version"
[[ $(field Section) == games ]] || fail "Section: $(field Section)"
[[ -n $(field Maintainer) ]] || fail "no Maintainer"
[[ -n $(field Description) ]] || fail "no Description"
depends=$(field Depends)
# Every package name Depends holds, alternatives included, without versions.
depends_names=$(tr ',|' '\n' <<<"$depends" | sed 's/(.*//; s/ //g')
for package in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 \
  libgtk-3-0 libfontconfig1 libstdc++6 fonts-freefont-ttf fonts-ipafont-gothic; do
  grep -qxF "$package" <<<"$depends_names" || fail "Depends does not name $package: $depends"
done

note "contents"
same_paths "the package" "$(expected_paths "$bindir" | sed 's|^|usr/|')" \
  "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | sort)"
note "passed"
