#!/usr/bin/env bash
# The Wayland compositor going away ends the game at once, whatever it is
# doing: idle, in the middle of a slide, or with a box open, its window
# decorated by the libdecor plugin or, with no plugin to be found, by none.
# Each time it ends within 2 s with status 1 and one line on standard error
# that names the display and says the connection was lost; never a spin.
# Usage: compositor_lost.sh GAME_BINARY DATA_DIR [CLOSE_HELPER]
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
no_plugins=$SCRATCH/no-plugins
mkdir "$no_plugins"

# compositor_goes NAME SETUP [VAR=value...]: a new game on a new Weston,
# SETUP, then Weston is ended.
compositor_goes() {
  local name=$1 setup=$2
  shift 2
  start_display
  # Each Weston makes its own runtime folder.
  rm -rf "$SOCKETS/weston"
  start_weston
  # The silent audio driver: the disk driver announces itself on stderr.
  start_game SDL_AUDIODRIVER=dummy "$@"
  find_game_window
  wait_for "the solved board" shot_solved
  "$setup"
  # Without a plugin libdecor says so as the game starts.
  local lines_before
  lines_before=$(stderr_lines)
  kill -TERM -- "-$WESTON_PID"
  wait_game_exit 2
  wait "$WESTON_PID" 2>/dev/null || true
  WESTON_PID=
  local said
  said=$(tail -n "+$((lines_before + 1))" "$SCRATCH/stderr.txt")
  note "$name: status $GAME_STATUS, stderr: $said"
  ((GAME_STATUS == 1)) || fail "$name: the game ended with status $GAME_STATUS, not 1"
  [[ $(stderr_lines) -eq $((lines_before + 1)) ]] ||
    fail "$name: standard error took $(($(stderr_lines) - lines_before)) lines, not 1"
  grep -Fq "display $WESTON_SOCKET" <<<"$said" || fail "$name: the line does not name the display $WESTON_SOCKET"
  grep -q 'lost' <<<"$said" || fail "$name: the line does not say the connection was lost"
  kill "$XVFB_PID"
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=
}

compositor_goes "idle" idle
compositor_goes "mid-slide" mid_slide
compositor_goes "the help box open" help_box
compositor_goes "the shuffle-count box open" input_box
compositor_goes "no libdecor plugin, idle" idle LIBDECOR_PLUGIN_DIR="$no_plugins"
compositor_goes "no libdecor plugin, mid-slide" mid_slide LIBDECOR_PLUGIN_DIR="$no_plugins"
compositor_goes "no libdecor plugin, the help box open" help_box LIBDECOR_PLUGIN_DIR="$no_plugins"
note "passed"
