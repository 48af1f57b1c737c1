#!/usr/bin/env bash
# The .deb is the same byte for byte however it is built: two builds of the
# tree by the README's recipe, in two folders, under umasks 0022 and 0002 and
# at least a second apart. Its times are the changelog's newest entry, or
# SOURCE_DATE_EPOCH when the builder sets it; its folders are 0755 and its ar
# members 0644.
# Usage: reproducible.sh SOURCE_DIR WORK_DIR (WORK_DIR is emptied first)
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
src=$(realpath "$1")
work=$2
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
unset SOURCE_DATE_EPOCH

# recipe UMASK DIR [ENV...]: the README's build and cpack -G DEB in DIR.
recipe() {
  local mask=$1 dir=$2
  shift 2
  (
    umask "$mask"
    cmake -S "$src" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DVELKARI_TESTS=OFF \
      -DCMAKE_INSTALL_PREFIX=/usr/local &&
      cmake --build "$dir" -j2 &&
      cd "$dir" && env "$@" cpack -G DEB
  ) >"$dir.log" 2>&1 || { tail -n 40 "$dir.log" >&2; fail "the recipe under umask $mask in $dir failed"; }
  local debs=("$dir"/velkari_*.deb)
  [[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "cpack made ${#debs[@]} packages in $dir: ${debs[*]}"
}

# times_and_modes DEB EPOCH: every time in DEB is EPOCH, every folder 0755,
# every ar member 0644.
times_and_modes() {
  local deb=$1 when stamp member
  when=$(TZ=UTC date -d "@$2" '+%Y-%m-%d %H:%M:%S')
  # ar's member header: the date at bytes 16-27, the mode at 40-47.
  for member in 0 1 2; do
    stamp=$(ar_field "$deb" "$member" 16 12)
    [[ $stamp == "$2" ]] || fail "ar member $member of $deb is dated $stamp, not $2"
    [[ $(ar_field "$deb" "$member" 40 8) == 100644 ]] ||
      fail "ar member $member of $deb has mode $(ar_field "$deb" "$member" 40 8)"
  done
  local part bad
  for part in control.tar.gz data.tar.gz; do
    bad=$(ar p "$deb" "$part" | TZ=UTC tar -tvz --full-time |
      awk -v when="$when" '$4 " " $5 != when || ($1 ~ /^d/ && $1 != "drwxr-xr-x")')
    [[ -z $bad ]] || fail "$part of $deb: entries not dated $when or folders not 0755:"$'\n'"$bad"
  done
}

# ar_field DEB MEMBER OFFSET LENGTH: a field of the MEMBERth member's header.
ar_field() {
  local at=8 i size
  for ((i = 0; i < $2; i++)); do
    size=$(head -c $((at + 58)) "$1" | tail -c 10 | tr -d ' ')
    at=$((at + 60 + size + size % 2))
  done
  head -c $((at + $3 + $4)) "$1" | tail -c "$4" | tr -d ' '
}

# differences A B: what a packager would look at first, cheaply.
differences() {
  diff <(ar tv "$1") <(ar tv "$2") || true
  diff <(dpkg-deb -I "$1") <(dpkg-deb -I "$2") || true
  diff <(dpkg-deb -c "$1") <(dpkg-deb -c "$2") || true
  mkdir -p "$work/x1" "$work/x2"
  dpkg-deb -x "$1" "$work/x1"
  dpkg-deb -x "$2" "$work/x2"
  diff -rq "$work/x1" "$work/x2" || true
}

changelog_time=$(dpkg-parsechangelog -l "$src/packaging/changelog" -STimestamp)
note "first build, umask 0022"
recipe 0022 "$work/first"
first=("$work"/first/velkari_*.deb)
sleep 1
note "second build, umask 0002, in a folder of another name"
recipe 0002 "$work/second-build"
second=("$work"/second-build/velkari_*.deb)

note "dated by the changelog, fixed modes"
times_and_modes "${first[0]}" "$changelog_time"
times_and_modes "${second[0]}" "$changelog_time"
note "byte for byte"
cmp "${first[0]}" "${second[0]}" ||
  { differences "${first[0]}" "${second[0]}" >&2; fail "the two builds' packages differ"; }

note "SOURCE_DATE_EPOCH set by the builder"
(cd "$work/second-build" && SOURCE_DATE_EPOCH=1700000000 cpack -G DEB >"$work/epoch.log" 2>&1) ||
  { tail -n 40 "$work/epoch.log" >&2; fail "cpack with SOURCE_DATE_EPOCH failed"; }
times_and_modes "${second[0]}" 1700000000
rm -rf "$work"
note "passed"
