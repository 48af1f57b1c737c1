#!/usr/bin/env bash
# An install as a packager makes it (DESTDIR, prefix /usr), without a
# display: exactly the files of the table, each one valid for the tools that
# read it, and a launcher that points at the prefix, not at the staging folder.
# Usage: install_tree.sh BUILD_DIR BINDIR
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
build=$1 bindir=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/velkari-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
stage=$scratch/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr >"$scratch/install.log" ||
  { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }
root=$stage/usr

note "the installed paths are those of the table"
same_paths "the install tree" "$(expected_paths "$bindir" tree)" \
  "$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)"
[[ -z $(find "$stage" -mindepth 1 -maxdepth 1 ! -name usr) ]] || fail "files outside the prefix"

note "the launcher runs the game from the prefix"
launcher=$root/$bindir/velkari
[[ -x $launcher && -x $root/libexec/velkari/velkari ]] || fail "launcher or game not executable"
sh -n "$launcher" || fail "the launcher is not a valid sh script"
grep -qx "game='/usr/libexec/velkari/velkari'" "$launcher" || fail "launcher: $(grep '^game=' "$launcher")"
grep -qx "images='/usr/share/velkari'" "$launcher" || fail "launcher: $(grep '^images=' "$launcher")"
! grep -q "$stage" "$launcher" || fail "the launcher names the staging folder"

note "the desktop entry and the metainfo validate"
desktop=$root/share/applications/io.github.velkari.velkari.desktop
metainfo=$root/share/metainfo/io.github.velkari.velkari.metainfo.xml
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
[[ -z $out ]] || fail "desktop-file-validate: $out"
out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) ||
  fail "appstreamcli validate: $out"

note "the entry's icon, command and window class are those installed"
icon=$(desktop_key "$desktop" Icon)
for size in 48x48 64x64 128x128 256x256; do
  [[ $(identify -format '%wx%h' "$root/share/icons/hicolor/$size/apps/$icon.png") == "$size" ]] ||
    fail "no $size icon named $icon"
done
grep -q '<svg' "$root/share/icons/hicolor/scalable/apps/$icon.svg" || fail "no scalable icon named $icon"
[[ $(desktop_key "$desktop" Exec) == velkari ]] || fail "Exec is not the launcher"
# SDL names the window's class after the game's binary.
[[ $(desktop_key "$desktop" StartupWMClass) == velkari ]] || fail "StartupWMClass is not velkari"
grep -q '<launchable type="desktop-id">io.github.velkari.velkari.desktop</launchable>' "$metainfo" ||
  fail "the metainfo launches another entry"
grep -q "<binary>velkari</binary>" "$metainfo" || fail "the metainfo provides no velkari binary"

note "the man page reads without a warning"
out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l --warnings "$root/share/man/man6/velkari.6.gz" 2>&1 >/dev/null)
[[ -z $out ]] || fail "man: $out"
note "passed"
