#!/usr/bin/env bash
# A game whose boxes cannot be loaded (their module is not beside its binary)
# still starts and plays: each box it cannot show says so in one line on
# standard error, and the game goes on and ends normally.
# Usage: boxes_missing.sh GAME_BINARY DATA_DIR CLOSE_HELPER
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
mkdir "$SCRATCH/alone"
cp "$GAME_BIN" "$SCRATCH/alone/velkari"
GAME_BIN=$SCRATCH/alone/velkari
open_solved_game

# box_not_shown KEY TITLE: KEY asks for the box TITLE, which stays away, and
# one more line on standard error names it and the missing module.
box_not_shown() {
  local key=$1 title=$2 before
  before=$(stderr_lines)
  game_key "$key"
  wait_for "the line for the box $title" test "$(stderr_lines)" -gt "$before"
  local line
  line=$(tail -n 1 "$SCRATCH/stderr.txt")
  [[ $line == "velkari: box \"$title\" not shown: "*velkari-dialogs.so* ]] || fail "the line: $line"
  (($(stderr_lines) == before + 1)) || fail "more than one line for the box $title"
  ! has_visible_window "$title" || fail "the box $title shows"
  expect_game_running "after the box $title"
}

note "H: the help box cannot show; the game says so and goes on"
box_not_shown h Help
note "C: neither can the shuffle-count box"
box_not_shown c 入力

note "the Right arrow still slides tile 15"
game_key Right
wait_board "after Right" "$reference" 1 2 3 4 5 6 7 8 9 10 11 12 13 14 0 15

note "closing the window ends the game normally"
close_game_window
wait_game_exit
((GAME_STATUS == 0)) || fail "exit status $GAME_STATUS"
note "passed"
