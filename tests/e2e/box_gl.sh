#!/usr/bin/env bash
# The boxes need no OpenGL, so GTK's GL stays off for them; a player who has
# set GDK_GL keeps their choice (empty: GTK's own default, GL on).
# Usage: box_gl.sh GAME_BINARY DATA_DIR CLOSE_HELPER
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

gl_mapped() { grep -Eq '/lib(GL|EGL)[^/]*\.so' "/proc/$GAME_PID/maps"; }

start_display
# "game's default" unsets it; anything else is what the player set.
for case in "game's default:unset:no" "player's empty GDK_GL::yes"; do
  IFS=: read -r what value expect_gl <<<"$case"
  note "$what: the help box opens, GL libraries mapped: $expect_gl"
  # GTK remembers its GL probe on the root window for the display's life.
  xprop -root -remove GDK_VISUALS 2>/dev/null || true
  if [[ $value == unset ]]; then
    unset GDK_GL
    start_game
  else
    start_game GDK_GL="$value"
  fi
  find_game_window
  wait_for "the solved board" shot_solved
  game_key h
  wait_window Help
  if [[ $expect_gl == yes ]]; then
    gl_mapped || fail "$what: no GL library mapped with the box open"
  else
    ! gl_mapped || fail "$what: GL mapped with the box open: $(grep -E '/lib(GL|EGL)' "/proc/$GAME_PID/maps" | head -n 1)"
  fi
  key_to "$FOUND_WIN" Return
  wait_for "the box Help to close" has_no_visible_window Help
  close_game_window
  wait_game_exit
  ((GAME_STATUS == 0)) || fail "$what: exit status $GAME_STATUS: $(cat "$SCRATCH/stderr.txt")"
done
note "passed"
