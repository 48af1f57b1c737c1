#!/usr/bin/env bash
# The display going away ends the game at once, whatever it is doing: idle,
# in the middle of a slide, or with a box open. Each time it ends within 2 s
# with status 1 and one line on standard error that names the display and
# says the connection was lost.
# Usage: display_lost.sh GAME_BINARY DATA_DIR [CLOSE_HELPER]
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# display_goes NAME SETUP: a new game on a new display, SETUP, then the X
# server is ended.
display_goes() {
  local name=$1 setup=$2
  start_display
  # The silent audio driver: the disk driver announces itself on stderr.
  start_game SDL_AUDIODRIVER=dummy
  find_game_window
  wait_for "the solved board" shot_solved
  "$setup"
  kill "$XVFB_PID"
  wait_game_exit 2
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=
  note "$name: status $GAME_STATUS, stderr: $(cat "$SCRATCH/stderr.txt")"
  ((GAME_STATUS == 1)) || fail "$name: the game ended with status $GAME_STATUS, not 1"
  [[ $(stderr_lines) -eq 1 ]] || fail "$name: standard error holds $(stderr_lines) lines, not 1"
  grep -Fq "display $DISPLAY" "$SCRATCH/stderr.txt" || fail "$name: the line does not name the display $DISPLAY"
  grep -q 'lost' "$SCRATCH/stderr.txt" || fail "$name: the line does not say the connection was lost"
}

display_goes "idle" idle
display_goes "mid-slide" mid_slide
display_goes "the help box open" help_box
display_goes "the shuffle-count box open" input_box
note "passed"
