#!/usr/bin/env bash
# Every box stands over the game window, wherever the player has put it: the
# box is transient for the game window (WM_TRANSIENT_FOR, by which a window
# manager keeps it above the game and with it) and opens centred on it. X11,
# with no window manager to place anything.
# Usage: box_placement.sh GAME_BINARY DATA_DIR CLOSE_HELPER
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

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
  box_over_game_closes_on Help Return

  game_key c
  box_over_game 入力
  key_to "$FOUND_WIN" ctrl+a
  xdo type --delay 30 0
  key_to "$FOUND_WIN" Return
  box_over_game エラー
  key_to "$FOUND_WIN" Return
  box_over_game_closes_on 入力 Escape

  game_key Right
  handled_so_far
  game_key Left
  box_over_game_closes_on Complete Return
done
close_game_window
wait_game_exit
((GAME_STATUS == 0)) || fail "exit status $GAME_STATUS: $(cat "$SCRATCH/stderr.txt")"
note "passed"
