#!/usr/bin/env bash
# The game plays and saves on a deep-colour (30-bit) X screen and on a 16-bit
# one as on a 24-bit one, and looks the same: the tiles, the footer and its
# message line, read back from the screen.
# Usage: screen_depths.sh GAME_BINARY DATA_DIR [CLOSE_HELPER]
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# import's capture of one window reads black as (8, 0, 8) on a 16-bit
# screen, where its capture of the root reads it as it is: the game window is
# cut from the root.
screenshot() {
  SHOT=$SCRATCH/$1.png
  import -window root -crop "400x500+$GAME_X+$GAME_Y" +repage "$SHOT"
}

game_window_shown() {
  expect_game_running "$(cat "$SCRATCH/stderr.txt")"
  has_visible_window Velkari
}

stop_display() {
  kill "$XVFB_PID" 2>/dev/null
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=
}

# How far a pixel may be off the 24-bit picture, in steps of 255: at worst,
# and on average. A 30-bit screen holds every 8-bit colour; a 16-bit one keeps
# 5 or 6 bits of each and blends the text's edges with those, so its pixels
# are off by a few steps and a few edge pixels by up to 20. A picture drawn
# wrong (a tile missing or misplaced, colours swapped, no footer) is off by
# far more.
tolerance_of() {
  case $1 in 30) echo 1 0.5 ;; 16) echo 24 3 ;; esac
}

# looks_like IMAGE REFERENCE WORST MEAN: no pixel of IMAGE further than WORST
# from REFERENCE in any colour, and all of them within MEAN on average.
looks_like() {
  local worst mean
  read -r worst mean < <(convert "$1" "$2" -compose difference -composite \
    -format '%[fx:round(maxima*255)] %[fx:mean*255]\n' info:)
  note "$(basename "$1") against $(basename "$2"): worst pixel off by $worst, mean $mean"
  ((worst <= $3)) && awk -v m="$mean" -v limit="$4" 'BEGIN { exit !(m <= limit) }'
}

# play_and_save DEPTH: on a fresh screen of that depth, the solved board, one
# move, and a save; the screenshots are left in solved-DEPTH.png and
# saved-DEPTH.png.
play_and_save() {
  local depth=$1
  note "depth $depth"
  start_display -screen 0 "640x600x$depth"
  rm -f "$SCRATCH/puzzle.data"
  # The silent audio driver: the disk driver announces itself on stderr.
  local game_env=(SDL_AUDIODRIVER=dummy)
  # At 30 bits the window's pixels go through OpenGL, on this machine Mesa's
  # llvmpipe, which AddressSanitizer's slow unwinding holds up for ever, as
  # on Wayland (see start_weston); the 24- and 16-bit runs look for leaks.
  [[ $depth != 30 || -z ${ASAN_OPTIONS:-} ]] ||
    game_env+=(ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=1:detect_leaks=0")
  start_game "${game_env[@]}"
  wait_for "the game window at depth $depth" game_window_shown
  find_game_window
  eval "$(xdo getwindowgeometry --shell "$GAME_WIN" | sed -n 's/^\([XY]\)=/GAME_\1=/p')"
  wait_for "the solved board at depth $depth" shot_solved
  cp "$SHOT" "$SCRATCH/solved-$depth.png"
  reference=$SCRATCH/solved-$depth.png
  game_key Right
  wait_board "moved-$depth" "$reference" 1 2 3 4 5 6 7 8 9 10 11 12 13 14 0 15
  game_key s
  wait_for "the save at depth $depth" test -s "$SCRATCH/puzzle.data"
  [[ $(cat "$SCRATCH/puzzle.data") == 1,2,3,4,5,6,7,8,9,10,11,12,13,14,0,15,1 ]] ||
    fail "depth $depth: the save holds $(cat "$SCRATCH/puzzle.data")"
  # The footer's message line reads "saved" from the next frame on.
  handled_so_far
  screenshot "saved-$depth"
  close_game_window
  wait_game_exit
  ((GAME_STATUS == 0)) || fail "depth $depth: the game ended with status $GAME_STATUS"
  [[ ! -s $SCRATCH/stderr.txt ]] || fail "depth $depth: the game wrote to standard error"
  stop_display
}

for depth in 24 30 16; do play_and_save "$depth"; done
for depth in 30 16; do
  for shot in solved saved; do
    # shellcheck disable=SC2046  # the two limits
    looks_like "$SCRATCH/$shot-$depth.png" "$SCRATCH/$shot-24.png" $(tolerance_of "$depth") ||
      fail "depth $depth: the $shot game does not look as at depth 24 (screenshots kept)"
  done
done

note "passed"
