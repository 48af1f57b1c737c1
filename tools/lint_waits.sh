#!/usr/bin/env bash
# A wait must look again at each poll: `wait_for WHAT test "$(count)" -gt 0`
# expands the count once, before the first poll, and then waits on a fixed
# number. Fails on any wait_for line of the test scripts that holds a command
# substitution; arithmetic, $((...)), is fine: its target is meant to be
# fixed. Usage: lint_waits.sh [FILE...] (the test scripts by default).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
(($#)) || set -- "$root"/tests/*/*.sh "$root"/bench/*.sh
if grep -nP '(^|[;&|({\s])wait_for\s.*\$\((?!\()' "$@"; then
  echo "lint_waits: these waits expand \$(...) once, before they poll; poll a function instead" >&2
  exit 1
fi
