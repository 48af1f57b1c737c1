#!/usr/bin/env bash
# On GNOME every box is the game window's own modal child: mutter keeps the
# game window from the player while the box is open. A click on tile 15,
# which could slide, reaches the game neither then nor after the box closes,
# and the box keeps the keyboard: Return closes it. The help box and the
# shuffle-count box alike.
# Usage: gnome_modal_box.sh GAME_BINARY DATA_DIR CLOSE_HELPER
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source-path=SCRIPTDIR source=compositors.sh
source "$(dirname "$0")/compositors.sh"
e2e_init "$@"
start_display
start_compositor gnome
start_desktop_game
desktop_find_game
wait_for "the solved board" desktop_solved_seen
reference=$SHOT

# Low on tile 15, in cell 14, beside the gap: a box centred on the game
# window or on the output leaves it uncovered.
tile_15=(250 385)

# click_on_tile_15_while_open NAME KEY: KEY opens the box NAME; a click on
# tile 15 is lost; Return closes the box; the board stays solved.
click_on_tile_15_while_open() {
  local name=$1 key=$2
  note "$name open: a click on tile 15 slides nothing, and Return closes the box"
  local first
  first=$(($(stdout_lines) + 1))
  desktop_keys "$key"
  wait_for "the $name in front" box_in_front
  local x=$((GAME_X + tile_15[0])) y=$((GAME_Y + tile_15[1]))
  [[ $(convert "$ROOT_SHOT" -format "%[pixel:p{$x,$y}]" info:) != "$BOX_FACE" ]] ||
    fail "the $name covers tile 15"
  local click
  click=$(click_trace "${tile_15[@]}")
  desktop_click "$x" "$y"
  desktop_keys Return
  wait_for "the $name to close on Return, its keyboard kept through the click" no_box_shown
  desktop_handled_so_far
  ! stdout_from "$first" | grep -Fxq -- "$click" ||
    fail "the click on tile 15 with the $name open reached the game window: $(stdout_from "$first" | tr '\n' ' ')"
  wait_for "the solved board after the $name" desktop_board_is "after_$key" "$reference" "${SOLVED[@]}"
}

click_on_tile_15_while_open "help box" h
click_on_tile_15_while_open "shuffle-count box" c
note "passed"
