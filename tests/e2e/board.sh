#!/usr/bin/env bash
# The playable board, as a player meets it: the window, the solved board, a
# slide by key and by click, a key pressed while a slide runs, the click
# trace, one click sound per slide, and closing the window.
# Usage: board.sh GAME_BINARY DATA_DIR CLOSE_HELPER
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
start_display
start_game
find_game_window

note "the window: 400 x 500, captioned Velkari"
geometry=$(xdo getwindowgeometry "$GAME_WIN")
grep -q 'Geometry: 400x500$' <<<"$geometry" || fail "window geometry: $geometry"
[[ $(xdo getwindowname "$GAME_WIN") == Velkari ]] || fail "caption: $(xdo getwindowname "$GAME_WIN")"

note "the first frames show the solved board, the gap at the bottom right"
wait_for "the solved board" shot_solved
reference=$SHOT

note "the Right arrow slides tile 15 into the gap"
game_key Right
wait_board after_right "$reference" 1 2 3 4 5 6 7 8 9 10 11 12 13 14 0 15

note "a left click on tile 14, beside the gap, writes the click trace and slides it"
click 150 350
wait_for "the click trace" stdout_has_lines 1
[[ $(stdout_from 1) == "$(click_trace 150 350)" ]] ||
  fail "the click trace reads: $(stdout_from 1)"
after_click=(1 2 3 4 5 6 7 8 9 10 11 12 13 0 14 15)
wait_board after_click "$reference" "${after_click[@]}"

note "a right click on tile 13, beside the gap, does nothing at all"
click 50 350 3
# A left press on tile 1, far from the gap, writes its trace and moves
# nothing; once it is seen, the right press before it has been handled.
click 50 50
wait_for "the second click trace" stdout_has_lines 2
[[ $(stdout_from 2) == "$(click_trace 50 50)" ]] ||
  fail "after a right click and a left one, standard output holds: $(stdout_from 1)"
wait_board after_right_click "$reference" "${after_click[@]}"

note "Right, and Down 20 ms later while tile 13 slides: tile 9 slides after it"
game_key Right Down
wait_board after_queued "$reference" 1 2 3 4 5 6 7 8 0 10 11 12 9 13 14 15

note "closing the window ends the game with status 0"
close_game_window
wait_game_exit
((GAME_STATUS == 0)) || fail "the game ended with status $GAME_STATUS"
[[ $(stdout_lines) -eq 2 ]] || fail "standard output grew to: $(cat "$SCRATCH/stdout.txt")"

note "each of the four slides played the click once"
expect_clicks 4
note "passed"
