# shellcheck shell=bash
# Shared by the install tests: what an install must hold, and reading it.

set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

note() { echo "-- $*"; }

# expected_paths BINDIR tree|deb: the table of installed paths of the install
# from source or of the .deb, sorted, for that launcher folder.
expected_paths() {
  awk -v form="$2" '!/^#/ && (NF == 1 || $2 == form) { print $1 }' \
    "$(dirname "${BASH_SOURCE[0]}")/installed_paths.txt" | sed "s|^BINDIR/|$1/|" | sort
}

# same_paths WHAT EXPECTED ACTUAL: fails naming every path that is missing or extra.
same_paths() {
  local diff
  diff=$(diff <(printf '%s\n' "$2") <(printf '%s\n' "$3")) ||
    fail "$1 differs from the table (< missing, > extra):"$'\n'"$diff"
}

# desktop_key FILE KEY: the value of KEY in a desktop entry.
desktop_key() { sed -n "s/^$2=//p" "$1"; }

# pack_deb BUILD_DIR SCRATCH: packs the build's .deb into SCRATCH with cpack,
# as the README's recipe does, and sets DEB to it.
# shellcheck disable=SC2034  # DEB is for the calling script
pack_deb() {
  (cd "$2" && cpack --config "$1/CPackConfig.cmake" -G DEB -B "$2" >cpack.log 2>&1) ||
    { cat "$2/cpack.log" >&2; fail "cpack -G DEB failed"; }
  local debs=("$2"/*.deb)
  [[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "cpack made ${#debs[@]} packages: ${debs[*]}"
  DEB=${debs[0]}
}
