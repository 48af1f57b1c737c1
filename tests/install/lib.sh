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
