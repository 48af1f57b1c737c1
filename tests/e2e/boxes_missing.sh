#!/usr/bin/env bash
# A game whose boxes cannot be loaded (their module is not beside its binary)
# still starts and plays: a box that only tells something shows as a plain
# box, one that asks cannot show; each says so in one line on standard
# error, and the game goes on and ends normally.
# Usage: boxes_missing.sh GAME_BINARY DATA_DIR CLOSE_HELPER
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
mkdir "$SCRATCH/alone"
cp "$GAME_BIN" "$SCRATCH/alone/velkari"
GAME_BIN=$SCRATCH/alone/velkari
open_solved_game

# box_without_module KEY TITLE HOW: KEY asks for the box TITLE, and one more
# line on standard error names it, HOW it goes, and the missing module.
box_without_module() {
  local key=$1 title=$2 how=$3 before
  before=$(stderr_lines)
  game_key "$key"
  wait_for "the line for the box $title" stderr_lines_over "$before"
  local line
  line=$(tail -n 1 "$SCRATCH/stderr.txt")
  [[ $line == "velkari: box \"$title\" $how: "*velkari-dialogs.so* ]] || fail "the line: $line"
  (($(stderr_lines) == before + 1)) || fail "more than one line for the box $title"
}

stderr_lines_over() { (($(stderr_lines) > $1)); }

# SDL's plain box names itself in a form xdotool's search does not read.
plain_box() { xwininfo -root -tree | awk -v t="\"$1\":" '$2 == t { print $1 }'; }
has_plain_box() { [[ -n $(plain_box "$1") ]]; }
has_no_plain_box() { [[ -z $(plain_box "$1") ]]; }
plain_box_closes_on() {
  wait_for "the plain box $1" has_plain_box "$1"
  key_to "$(plain_box "$1")" "$2"
  wait_for "the plain box $1 to close" has_no_plain_box "$1"
}

note "H: the help box shows plainly, and Enter closes it"
box_without_module h Help "shown plainly"
plain_box_closes_on Help Return
expect_game_running "after the box Help"
note "C: the shuffle-count box cannot show; the game says so and goes on"
box_without_module c 入力 "not shown"
! has_visible_window 入力 || fail "the box 入力 shows"
expect_game_running "after the box 入力"

note "the Right arrow still slides tile 15"
game_key Right
wait_board "after Right" "$reference" 1 2 3 4 5 6 7 8 9 10 11 12 13 14 0 15

note "the completion still tells the player, in a plain box"
game_key Left
plain_box_closes_on Complete Return

note "closing the window ends the game normally"
close_game_window
wait_game_exit
((GAME_STATUS == 0)) || fail "exit status $GAME_STATUS"
note "passed"
