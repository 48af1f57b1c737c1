#!/usr/bin/env bash
# The display going away while a box is open ends the game with status 1 and
# one line on standard error that says so and names the display.
# Usage: display_lost.sh GAME_BINARY DATA_DIR [CLOSE_HELPER]
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
start_display
# The silent audio driver: the disk driver announces itself on stderr.
start_game SDL_AUDIODRIVER=dummy
find_game_window
wait_for "the solved board" shot_solved

note "H opens the help box, then the display goes"
game_key h
wait_window Help
kill "$XVFB_PID"
wait "$XVFB_PID" 2>/dev/null || true
XVFB_PID=

wait_game_exit
note "status $GAME_STATUS, stderr: $(cat "$SCRATCH/stderr.txt")"
((GAME_STATUS == 1)) || fail "the game ended with status $GAME_STATUS, not 1"
[[ $(stderr_lines) -eq 1 ]] || fail "standard error holds $(stderr_lines) lines, not 1"
grep -Fq "display $DISPLAY" "$SCRATCH/stderr.txt" || fail "the line does not name the display $DISPLAY"
note "passed"
