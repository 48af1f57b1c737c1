#!/usr/bin/env bash
# The bare roots are made from the mirror this machine's apt reads, never
# from an address of their own: apt_mirror over the source files apt knows,
# one-line and deb822. The fixtures name local folders (file: sources), as a
# machine that keeps its own copy of the archive would.
# Usage: apt_mirror.sh
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=../../tools/bare_root.sh
source "$(dirname "$0")/../../tools/bare_root.sh"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/velkari-apt-mirror.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# apt_dir NAME FILE CONTENT [FILE CONTENT...]: an apt folder holding those files.
apt_dir() {
  local dir=$scratch/$1
  shift
  mkdir -p "$dir/sources.list.d"
  while (($# > 0)); do
    printf '%s\n' "$2" >"$dir/$1"
    shift 2
  done
  echo "$dir"
}

one_line_options=$(apt_dir one-line sources.list \
  '# deb file:/srv/old/debian bookworm main
deb-src file:/srv/source/debian bookworm main
deb [arch=amd64 signed-by=/usr/share/keyrings/k.gpg] file:/srv/mirror/debian/ bookworm main
deb file:/srv/later/debian bookworm main')
deb822=$(apt_dir deb822 sources.list.d/debian.sources \
  'Types: deb
URIs: file:/srv/security/debian-security
Suites: trixie-security
Components: main

Types: deb deb-src
# a comment inside a stanza
URIs: file:/srv/mirror/debian file:/srv/second/debian
Suites: trixie trixie-updates
Components: main')
disabled=$(apt_dir disabled sources.list.d/debian.sources \
  'Types: deb
URIs: file:/srv/off/debian
Suites: trixie
Enabled: no

Types: deb
URIs: file:/srv/on/debian
Suites:
 trixie
Components: main')
list_before_sources=$(apt_dir order sources.list '' \
  sources.list.d/a.list 'deb file:/srv/list/debian bookworm main' \
  sources.list.d/b.sources 'Types: deb
URIs: file:/srv/sources/debian
Suites: bookworm')

# codename | apt folder | the mirror it gives
while IFS='|' read -r codename dir want; do
  got=$(apt_mirror "$codename" "$dir" 2>/dev/null) || fail "no mirror for $codename in $dir"
  [[ $got == "$want" ]] || fail "$dir, $codename: got '$got', want '$want'"
done <<EOF
bookworm|$one_line_options|file:/srv/mirror/debian
trixie|$deb822|file:/srv/mirror/debian
trixie|$disabled|file:/srv/on/debian
bookworm|$list_before_sources|file:/srv/list/debian
EOF

note "no source for the release: a one-line reason"
status=0
message=$(apt_mirror trixie "$one_line_options" 2>&1 >/dev/null) || status=$?
((status != 0)) || fail "a mirror for trixie from bookworm's sources"
[[ $message == *"no apt source for Debian trixie"* && $(wc -l <<<"$message") -eq 1 ]] ||
  fail "the refusal reads: $message"
note "passed"
