#!/usr/bin/env bash
# On a display of two X screens, with DISPLAY naming the second, the boxes
# open on the screen where the game window is, where the player looks.
# Usage: box_screen.sh GAME_BINARY DATA_DIR [CLOSE_HELPER]
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
start_display -screen 0 640x600x24 -screen 1 640x600x24
DISPLAY=$DISPLAY.1

# screen_of WINDOW: the number of the X screen the window is on.
screen_of() {
  xdo getwindowgeometry "$1" | sed -n 's/.*(screen: \([0-9]*\)).*/\1/p'
}

start_game
find_game_window
# import cannot read a window of another screen than DISPLAY's: the marker's
# trace tells that the game is taking input.
handled_so_far
game_screen=$(screen_of "$GAME_WIN")
note "the game window is on screen $game_screen"
for box in "h Help" "c 入力"; do
  read -r key title <<<"$box"
  game_key "$key"
  wait_window "$title"
  box_screen=$(screen_of "$FOUND_WIN")
  [[ $box_screen == "$game_screen" ]] ||
    fail "the box $title opened on screen $box_screen, the game window is on screen $game_screen"
  box_closes_on "$title" Escape
done
close_game_window
wait_game_exit

note "passed"
