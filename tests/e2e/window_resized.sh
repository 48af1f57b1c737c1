#!/usr/bin/env bash
# A window manager that ignores the window's fixed size may still resize it
# from outside. The game takes its 400 x 500 window back and goes on showing
# every move: the next slide is seen, not played blind. Larger and smaller
# sizes, one after the other on the same game.
# Usage: window_resized.sh GAME_BINARY DATA_DIR CLOSE_HELPER
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
open_solved_game

window_is_game_size() {
  grep -q 'Geometry: 400x500$' <<<"$(xdo getwindowgeometry "$GAME_WIN")"
}

# Size from outside, the arrow pressed after it, and the board it leaves.
cases=(
  "500x560 Right 1 2 3 4 5 6 7 8 9 10 11 12 13 14 0 15"
  "300x400 Down 1 2 3 4 5 6 7 8 9 10 0 12 13 14 11 15"
)
for row in "${cases[@]}"; do
  read -r size key board <<<"$row"
  read -ra board <<<"$board"
  note "resized to $size from outside, then $key: the slide shows in a 400 x 500 window"
  xdo windowsize "$GAME_WIN" "${size%x*}" "${size#*x}"
  game_key "$key"
  wait_board "after_$size" "$reference" "${board[@]}"
  wait_for "the window back at 400 x 500" window_is_game_size
  # The whole window shows the game: the footer stands below the board.
  screenshot "whole_$size"
  shown=$(convert "$SHOT" -format '%wx%h' info:)
  [[ $shown == 400x500 ]] || fail "the window shows $shown after $size"
  region_is_lit "$SHOT" 0 400 400 100 || fail "no footer below the board after $size"
done

expect_game_running "after the resizes"
close_game_window
wait_game_exit
((GAME_STATUS == 0)) || fail "exit status $GAME_STATUS"
note "passed"
