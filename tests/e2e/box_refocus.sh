#!/usr/bin/env bash
# The shuffle-count box takes the keyboard with its 100 selected, so the
# player's first key replaces it; the keyboard going to the game window and
# coming back to the box keeps what the player has typed since. C, 1, the
# game window, the box again, 2, Return: R shuffles 12 steps, not 2. On X11
# with no window manager the test moves the keyboard as a window manager does
# on a click; on sway the player clicks the game window and the box comes
# back in front.
# Usage: box_refocus.sh GAME_BINARY DATA_DIR CLOSE_HELPER [sway]
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source-path=SCRIPTDIR source=compositors.sh
source "$(dirname "$0")/compositors.sh"
e2e_init "$1" "$2" "$3"
where=${4:-x11}

on_x11() {
  open_solved_game
  note "C, 1: the 1 replaces the selected 100"
  game_key c
  wait_window 入力
  local box=$FOUND_WIN
  key_to "$box" 1
  note "the keyboard to the game window and back to the box"
  xdo windowfocus --sync "$GAME_WIN"
  key_to "$box" 2
  box_closes_on 入力 Return
  local first
  first=$(($(stdout_lines) + 1))
  game_key r
  check_shuffle after_r "$first" 12
}

box_focused() { [[ $(sway_focused_window) == *" 入力" ]]; }
# The box shown anew: a window of its own, with the keyboard.
new_box_focused() { box_focused && [[ $(sway_focused_window) != "$1" ]]; }

on_sway() {
  start_display
  start_compositor sway
  start_desktop_game
  desktop_find_game
  wait_for "the solved board" desktop_solved_seen
  note "C, 1: the 1 replaces the selected 100"
  desktop_keys c
  wait_for "the shuffle-count box in front" box_in_front
  wait_for "the shuffle-count box with the keyboard" box_focused
  local box
  box=$(sway_focused_window)
  desktop_keys 1
  note "a click on the game window: the box comes back in front with the keyboard"
  # The top left tile, which the box leaves uncovered and which cannot slide.
  [[ $(convert "$ROOT_SHOT" -format "%[pixel:p{$((GAME_X + 50)),$((GAME_Y + 50))}]" info:) != "$BOX_FACE" ]] ||
    fail "the shuffle-count box covers the top left tile"
  desktop_click $((GAME_X + 50)) $((GAME_Y + 50))
  wait_for "the shuffle-count box shown anew with the keyboard" new_box_focused "$box"
  local since
  since=$(focus_log_size)
  desktop_keys 2 Return
  wait_for "the shuffle-count box to take the answer and close" box_closed_since "$since" 入力
  # The click on the game window comes to the game once the box has closed.
  desktop_handled_so_far
  local first lines
  first=$(($(stdout_lines) + 1))
  desktop_keys r
  desktop_handled_so_far
  mapfile -t lines < <(stdout_from "$first")
  ((${#lines[@]} == 13)) || fail "expected 12 shuffle steps, standard output from line $first: ${lines[*]}"
  replay_walk "${lines[@]:0:12}" || fail "the steps are not a walk of slides"
}

case $where in
  x11) on_x11 ;;
  sway) on_sway ;;
  *) fail "no such place: $where (x11 or sway)" ;;
esac
note "passed"
