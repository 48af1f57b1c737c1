#!/usr/bin/env bash
# The Wayland compositor ended at the worst moments for the game, chosen by a
# preloaded hook: just as the game pumps its events (idle, or with a box
# open), and just after a slide's frame has gone to the window. Each time
# the game ends with status 1 and one line on standard error naming the
# display, never as a window close, and presents no frame to the compositor
# that has hung up.
# Usage: compositor_cut.sh GAME_BINARY DATA_DIR CLOSE_HELPER CUT_HOOK
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" "$3"
hook=$(realpath "$4")
# The sanitizer's runtime would rather be loaded before anything preloaded.
[[ -z ${ASAN_OPTIONS:-} ]] || export ASAN_OPTIONS="$ASAN_OPTIONS:verify_asan_link_order=0"

# Arms the hook: its next moment of the kind cuts the compositor.
arm() { : >"$SCRATCH/cut.armed"; }
arm_then_slide() { arm && game_key Right; }
help_box_then_arm() { help_box && arm; }

# cut_at NAME MOMENT SETUP: a new game on a new Weston; SETUP arms the hook,
# which ends Weston at MOMENT (pump or slide).
cut_at() {
  local name=$1 moment=$2 setup=$3
  note "$name"
  start_display
  rm -rf "$SCRATCH/runtime" "$SCRATCH/cut.armed" "$SCRATCH/cut.report"
  start_weston
  # The silent audio driver: the disk driver announces itself on stderr.
  start_game SDL_AUDIODRIVER=dummy LD_PRELOAD="$hook" COMPOSITOR_CUT_PID="$WESTON_PID" \
    COMPOSITOR_CUT_AT="$moment" COMPOSITOR_CUT_ARMED="$SCRATCH/cut.armed" \
    COMPOSITOR_CUT_REPORT="$SCRATCH/cut.report"
  find_game_window
  wait_for "the solved board" shot_solved
  local lines_before
  lines_before=$(stderr_lines)
  "$setup"
  wait_game_exit
  wait "$WESTON_PID" 2>/dev/null || true
  WESTON_PID=
  local said report
  said=$(tail -n "+$((lines_before + 1))" "$SCRATCH/stderr.txt")
  report=$(cat "$SCRATCH/cut.report" 2>/dev/null || true)
  note "$name: status $GAME_STATUS, stderr: $said"
  [[ $(head -n 1 <<<"$report") == cut ]] || fail "$name: the compositor was never cut: $report"
  ((GAME_STATUS == 1)) || fail "$name: the game ended with status $GAME_STATUS, not 1"
  [[ $(stderr_lines) -eq $((lines_before + 1)) ]] ||
    fail "$name: standard error took $(($(stderr_lines) - lines_before)) lines, not 1"
  grep -Fq "lost the connection to the display $WESTON_SOCKET" <<<"$said" ||
    fail "$name: the line does not say the connection to the display $WESTON_SOCKET was lost"
  local presents
  presents=$(grep -c '^present$' <<<"$report" || true)
  ((presents == 0)) || fail "$name: the game presented $presents frames to the compositor that had hung up"
  kill "$XVFB_PID"
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=
}

cut_at "lost just as the game pumps its events" pump arm
cut_at "lost just as a box pumps the game's events" pump help_box_then_arm
cut_at "hung up just after a slide's frame" slide arm_then_slide
note "passed"
