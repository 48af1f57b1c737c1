#!/usr/bin/env bash
# The shuffle-count box takes the keyboard with its 100 selected, so the
# player's first key replaces it; the keyboard going to the game window and
# coming back to the box keeps what the player has typed since. C, 1, the
# game window, the box again, 2, Return: R shuffles 12 steps, not 2.
# Usage: box_refocus.sh GAME_BINARY DATA_DIR CLOSE_HELPER
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
open_solved_game

note "C, 1: the 1 replaces the selected 100"
game_key c
wait_window 入力
box=$FOUND_WIN
key_to "$box" 1
note "the keyboard to the game window and back to the box, as a window manager moves it on a click"
xdo windowfocus --sync "$GAME_WIN"
key_to "$box" 2
box_closes_on 入力 Return
first=$(($(stdout_lines) + 1))
game_key r
check_shuffle after_r "$first" 12
note "passed"
