#!/usr/bin/env bash
# Every box stands over the game window, wherever the player has put it: the
# box is transient for the game window (WM_TRANSIENT_FOR, by which a window
# manager keeps it above the game and with it) and opens centred on it. X11,
# with no window manager to place anything.
# Usage: box_placement.sh GAME_BINARY DATA_DIR CLOSE_HELPER
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# centre WINDOW: "x y", the centre of WINDOW on the screen.
centre() {
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { printf "%d %d\n", x + w / 2, y + h / 2 }'
}

# box_over_game TITLE: the visible box TITLE is transient for the game window
# and its centre is within a few pixels of the game window's.
box_over_game() {
  wait_window "$1"
  local owner game_x game_y box_x box_y
  owner=$(xprop -id "$FOUND_WIN" WM_TRANSIENT_FOR)
  [[ ${owner,,} == *"window id # $(printf '0x%x' "$GAME_WIN")" ]] ||
    fail "the box $1 is not transient for the game window $(printf '0x%x' "$GAME_WIN"): $owner"
  read -r game_x game_y < <(centre "$GAME_WIN")
  read -r box_x box_y < <(centre "$FOUND_WIN")
  ((box_x - game_x <= 4 && game_x - box_x <= 4 && box_y - game_y <= 4 && game_y - box_y <= 4)) ||
    fail "the box $1 is centred at ($box_x, $box_y), the game window at ($game_x, $game_y)"
  note "$1: transient for the game window, centred at ($box_x, $box_y)"
}

start_display
start_game
find_game_window
wait_for "the solved board" shot_solved

# Off the screen's centre, where a box centred on the screen would also be
# centred on the game window. Events come in order: the game knows where its
# window is before it reads the key that opens a box.
for at in "10 10" "230 90"; do
  read -r x y <<<"$at"
  note "the game window moved to ($x, $y)"
  xdo windowmove --sync "$GAME_WIN" "$x" "$y"

  game_key h
  box_over_game Help
  key_to "$FOUND_WIN" Return
  wait_for "the box Help to close" has_no_visible_window Help

  game_key c
  box_over_game 入力
  key_to "$FOUND_WIN" ctrl+a
  xdo type --delay 30 0
  key_to "$FOUND_WIN" Return
  box_over_game エラー
  key_to "$FOUND_WIN" Return
  box_over_game 入力
  key_to "$FOUND_WIN" Escape
  wait_for "the box 入力 to close" has_no_visible_window 入力

  game_key Right
  handled_so_far
  game_key Left
  box_over_game Complete
  key_to "$FOUND_WIN" Return
  wait_for "the box Complete to close" has_no_visible_window Complete
done
close_game_window
wait_game_exit
((GAME_STATUS == 0)) || fail "exit status $GAME_STATUS: $(cat "$SCRATCH/stderr.txt")"
note "passed"
