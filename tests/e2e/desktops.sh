#!/usr/bin/env bash
# The game on the Wayland compositors of the desktops players run most, each
# nested in the test display as the player's session would run it: GNOME's
# mutter, KDE's kwin_wayland or sway. With the help box open, a click on the
# game window, or on sway its activation, leaves the box in front with the
# keyboard: Return closes it and Right then slides a tile. The shuffle-count
# box opens with its 100 selected, so that a 5 typed at once makes the next
# shuffle 5 steps. sway floats the game window at its 400 x 500. No box makes
# GTK warn. The compositor going ends the game as a lost display.
# Usage: desktops.sh GAME_BINARY DATA_DIR CLOSE_HELPER gnome|kde|sway
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source-path=SCRIPTDIR source=compositors.sh
source "$(dirname "$0")/compositors.sh"
e2e_init "$1" "$2" "$3"
desktop=$4
start_display
start_compositor "$desktop"

after_right=(1 2 3 4 5 6 7 8 9 10 11 12 13 14 0 15)

# pixel_at X Y: the colour of the output at (X, Y) in the last screenshot.
pixel_at() { convert "$ROOT_SHOT" -format "%[pixel:p{$1,$2}]" info:; }

note "on $desktop, the game shows the solved board in a window of its own"
start_desktop_game
desktop_find_game
if [[ $desktop == sway ]]; then
  note "sway floats the game window at its 400 x 500"
  game_node=$(swaymsg -t get_tree |
    jq -r '.. | objects | select(.name? == "Velkari") | "\(.type) \(.window_rect.width)x\(.window_rect.height)"')
  [[ $game_node == "floating_con 400x500" ]] || fail "sway holds the game window as: $game_node"
fi
wait_for "the solved board" desktop_solved_seen
reference=$SHOT

note "H, then a click on the game window: the help box stays in front with the keyboard"
desktop_keys h
wait_for "the help box in front" box_in_front
# The top left tile, which a box over the game leaves uncovered.
[[ $(pixel_at $((GAME_X + 50)) $((GAME_Y + 50))) != "$BOX_FACE" ]] ||
  fail "the help box covers the top left tile"
since=$(focus_log_size)
desktop_click $((GAME_X + 50)) $((GAME_Y + 50))
wait_for "the compositor to give the help box the keyboard after a click on the game window" \
  box_given_keyboard_since "$since" Help
wait_for "the help box in front" box_in_front
since=$(focus_log_size)
desktop_keys Return
wait_for "the help box to close on Return" box_closed_since "$since" Help
desktop_keys Right
wait_for "tile 15 slid right" desktop_board_is after_right "$reference" "${after_right[@]}"

if [[ $desktop == sway ]]; then
  note "H, then sway gives the game window the focus: the help box comes back in front with the keyboard"
  desktop_keys h
  wait_for "the help box in front" box_in_front
  since=$(focus_log_size)
  swaymsg '[title="^Velkari$"] focus' >/dev/null
  wait_for "sway to give the help box the keyboard after the game window's activation" \
    box_given_keyboard_since "$since" Help
  since=$(focus_log_size)
  desktop_keys Return
  wait_for "the help box to close on Return" box_closed_since "$since" Help
fi

note "C, 5, Return: 5 replaces the selected 100, and R shuffles 5 steps"
desktop_keys c
wait_for "the shuffle-count box in front with the keyboard" box_has_keyboard 入力
since=$(focus_log_size)
desktop_keys 5 Return
wait_for "the shuffle-count box to take the answer and close" box_closed_since "$since" 入力
first=$(($(stdout_lines) + 1))
desktop_keys r
desktop_handled_so_far
mapfile -t lines < <(stdout_from "$first")
steps=("${lines[@]:0:${#lines[@]}-1}")
((${#steps[@]} == 5)) || fail "expected 5 shuffle steps, standard output from line $first: ${lines[*]}"
replay_walk "${steps[@]}" || fail "the steps are not a walk of slides"
wait_for "the shuffled board" desktop_board_is shuffled "$reference" "${BOARD[@]}"

note "no box made GTK warn"
! grep -a -E 'Gdk-WARNING|Gtk-WARNING|Gtk-CRITICAL' "$SCRATCH/stderr.txt" ||
  fail "GTK warned on standard error"
note "the compositor going ends the game within 2 s: status 1 and one line naming its display"
lines_before=$(stderr_lines)
kill -TERM -- "-${COMPOSITOR_PIDS[-1]}"
wait_game_exit 2
said=$(tail -n "+$((lines_before + 1))" "$SCRATCH/stderr.txt")
((GAME_STATUS == 1)) || fail "the compositor gone: the game ended with status $GAME_STATUS, not 1"
[[ $(stderr_lines) -eq $((lines_before + 1)) ]] ||
  fail "the compositor gone: standard error took $(($(stderr_lines) - lines_before)) lines, not 1: $said"
grep -Fq "lost the connection to the display $DESKTOP_SOCKET" <<<"$said" ||
  fail "the compositor gone: the line does not name the display $DESKTOP_SOCKET: $said"
note "passed"
