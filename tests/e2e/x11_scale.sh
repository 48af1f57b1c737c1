#!/usr/bin/env bash
# A desktop at 200 % on X11: the game window is twice the size in device
# pixels, drawn at that size (not the 1x picture doubled, not stretched),
# reads clicks in the desktop's units and has its boxes centred over it;
# with the scale given by GDK_SCALE and, with nothing in the environment,
# by the desktop's settings daemon over XSETTINGS.
# Usage: x11_scale.sh GAME_BINARY DATA_DIR CLOSE_HELPER
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# moved_right_at SCALE: tile 15 has slid from cell 14 into the gap: cell 14
# is black and cell 15 shows what cell 14 showed in the solved board.
moved_right_at() {
  local cell=$((100 * $1))
  screenshot "moved_at_$1" || return 1
  region_is_black "$SHOT" $((2 * cell)) $((3 * cell)) "$cell" "$cell" &&
    [[ $(convert "$SHOT" -crop "${cell}x$cell+$((3 * cell))+$((3 * cell))" +repage \
      \( "$reference" -crop "${cell}x$cell+$((2 * cell))+$((3 * cell))" +repage \) \
      -compose difference -composite -format '%[max]' info:) == 0 ]]
}

# play_at_scale SCALE VAR=value...: the game, started with the variables,
# has a window of SCALE times 400 x 500 drawn at that scale (BOARD_STEPS
# tells how sharp); a click at the
# device centre of tile 15 reads (250, 350) and slides it; the help box and
# the shuffle-count box open centred over the window.
play_at_scale() {
  local scale=$1 cell=$((100 * $1)) geometry
  shift
  start_game "$@"
  find_game_window
  geometry=$(xdo getwindowgeometry "$GAME_WIN")
  grep -q "Geometry: $((400 * scale))x$((500 * scale))\$" <<<"$geometry" || fail "window geometry: $geometry"
  wait_for "the solved board at scale $scale" shot_scaled_solved "$scale"
  reference=$SHOT
  BOARD_STEPS=$(steep_steps "$reference" $((4 * cell)) $((4 * cell)))
  note "scale $scale: $((400 * scale)) x $((500 * scale)), $BOARD_STEPS steep steps across the board"
  if ((scale > 1)); then
    ! blocks_all_one_colour "$reference" $((4 * cell)) $((4 * cell)) ||
      fail "the board at scale $scale is the 1x picture doubled"
    # Every edge is twice as long and as sharp as at 1x: up to twice the
    # steps, where the 1x board stretched smoothly has next to none.
    ((BOARD_STEPS * 4 >= STEPS_AT_1X * 5)) ||
      fail "the board at scale $scale has $BOARD_STEPS steep steps, at 1x $STEPS_AT_1X: it is stretched"
  fi
  click $((cell * 5 / 2)) $((cell * 7 / 2))
  wait_for "the click trace" stdout_has_lines 1
  [[ $(stdout_from 1) == "$(click_trace 250 350)" ]] || fail "the click trace reads: $(stdout_from 1)"
  wait_for "tile 15 slid into the gap at scale $scale" moved_right_at "$scale"
  game_key h
  box_over_game_closes_on Help Return
  game_key c
  box_over_game_closes_on 入力 Escape
  close_game_window
  wait_game_exit
  ((GAME_STATUS == 0)) || fail "exit status $GAME_STATUS: $(cat "$SCRATCH/stderr.txt")"
}

# Room for the window at 200 %, 800 x 1000.
start_display -screen 0 1280x1280x24
unset GDK_SCALE

note "at 100 %: the window and its board as they always were"
play_at_scale 1
STEPS_AT_1X=$BOARD_STEPS

note "GDK_SCALE=2, as GNOME and KDE set it for GTK programs at 200 %"
play_at_scale 2 GDK_SCALE=2

note "the scale published only over XSETTINGS, as by Xfce's settings daemon"
printf '%s\n' 'Gdk/WindowScalingFactor 2' 'Xft/DPI 196608' >"$SCRATCH/xsettingsd.conf"
xsettingsd -c "$SCRATCH/xsettingsd.conf" >"$SCRATCH/xsettingsd.log" 2>&1 &
settings_taken() { grep -q 'Took ownership of selection _XSETTINGS_S0' "$SCRATCH/xsettingsd.log"; }
wait_for "the settings daemon to take the XSETTINGS selection" settings_taken
play_at_scale 2

note "passed"
