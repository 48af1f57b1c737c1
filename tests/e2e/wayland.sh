#!/usr/bin/env bash
# The game on a Wayland compositor with no X display: Weston nested in the
# test display, the game's keys and clicks typed into Weston's window, what
# it shows read from the display's root. The game starts on the solved
# board, slides, shows every box in front of it and takes its answers, and
# ends on the window's close button and on SIGTERM with a box open; then once
# more with SDL's Wayland driver asked for while an X display is there too.
# Usage: wayland.sh GAME_BINARY DATA_DIR [CLOSE_HELPER]
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
start_display
x_display=$DISPLAY
start_weston

after_right=(1 2 3 4 5 6 7 8 9 10 11 12 13 14 0 15)

# start_on_weston [VAR=value...]: a new game on Weston, its window found and
# moved into place, and its solved board on screen in $reference.
start_on_weston() {
  # The silent audio driver: the disk driver announces itself on stderr.
  start_game SDL_AUDIODRIVER=dummy "$@"
  find_game_window
  wait_for "the solved board" shot_solved
  reference=$SHOT
  [[ -z $(DISPLAY=$x_display xdotool search --name '^Velkari$' 2>/dev/null) ]] ||
    fail "the game opened an X window, not a Wayland one"
}

# ends_cleanly WHAT: the game has ended with status 0 and said nothing.
ends_cleanly() {
  wait_game_exit 2
  ((GAME_STATUS == 0)) || fail "$1: the game ended with status $GAME_STATUS"
  [[ ! -s $SCRATCH/stderr.txt ]] || fail "$1: standard error holds: $(cat "$SCRATCH/stderr.txt")"
}

note "with only Weston's socket, the game shows the solved board in a window of Weston's"
start_on_weston

note "the Right arrow slides tile 15 into the gap"
game_key Right
wait_board after_right "$reference" "${after_right[@]}"

note "H: the help box in front of the game; Enter closes it and the keys are the game's again"
game_key h
box_closes_on Help Return
game_key Left
box_closes_on Complete Return
wait_board solved_again "$reference" "${SOLVED[@]}"

note "C, 7, Enter: R then shuffles 7 steps"
game_key c
wait_window 入力
key_to "$FOUND_WIN" ctrl+a
xdo type --delay 30 7
box_closes_on 入力 Return
first=$(($(stdout_lines) + 1))
game_key r
check_shuffle after_r "$first" 7

note "C, 1e3, Enter: the warning, Enter again: a new input box, which Escape cancels"
refused_answer_then_cancel 1e3
first=$(($(stdout_lines) + 1))
game_key r
check_shuffle after_second_r "$first" 7

note "the window's close button ends the game with status 0"
close_game_window
ends_cleanly "the close button"

note "SIGTERM with the help box open closes it and ends the game with status 0"
start_on_weston
game_key h
wait_window Help
kill -TERM "$GAME_PID"
ends_cleanly "SIGTERM with the help box open"

note "GTK kept to X11 with no X display: the shuffle-count box names Weston's display it could not open"
start_on_weston GDK_BACKEND=x11
says() { grep -qF "$1" "$SCRATCH/stderr.txt"; }
game_key c
wait_for "the line for the box 入力" says "velkari: box \"入力\" not shown: GTK cannot open the display $WESTON_SOCKET"
game_key Right
wait_board after_right_no_box "$reference" "${after_right[@]}"
close_game_window
wait_game_exit 2

note "SDL_VIDEODRIVER=wayland with an X display there too: the game is on Weston all the same"
GAME_ENV=("${WESTON_ENV[@]}")
start_on_weston SDL_VIDEODRIVER=wayland
game_key Right
wait_board after_right_again "$reference" "${after_right[@]}"
game_key h
box_closes_on Help Return
close_game_window
ends_cleanly "the close button, with SDL_VIDEODRIVER=wayland"
note "passed"
