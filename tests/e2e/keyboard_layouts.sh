#!/usr/bin/env bash
# On a keyboard layout whose letters are not Latin, the keys where a US
# keyboard has R, C and H start a game and open the shuffle-count box and the
# help; with a Latin group and a Cyrillic one, the same whichever group the
# player switches to while the game runs. The keys are pressed by their raw
# key codes, so that only the layout says what they mean.
# Usage: keyboard_layouts.sh GAME_BINARY DATA_DIR CLOSE_HELPER PRESS_KEYS
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" "$3"
PRESS_KEYS=$(realpath "$4")
# The server keeps the layout set between two games: without -noreset it
# would start afresh, layout and all, as the last client leaves.
start_display -screen 0 640x600x24 -noreset

# XKB's names of the keys that read R, C and H on a US keyboard.
KEY_R=AD04
KEY_C=AB03
KEY_H=AC06

# press_at KEY_NAME...: the game window takes the keyboard, then the keys.
press_at() {
  xdo windowfocus --sync "$GAME_WIN"
  "$PRESS_KEYS" "$@"
}

# What the key in R's place gives on the layout in force: a Cyrillic,
# Greek, Hebrew or Arabic letter, not r, or the case proves nothing.
letter_in_r_place() {
  xkbcomp -xkb "$DISPLAY" - 2>/dev/null | grep -A 3 "key <$KEY_R>" |
    sed -n 's/.*symbols\[Group1\] *= *\[ *\([^ ,]*\).*/\1/p' | head -n 1
}

# layout_case NAME LAYOUTS GROUP_AT_START [GROUP_AFTER_START]
layout_case() {
  local name=$1 layouts=$2 first_group=$3 later_group=${4:-}
  note "$name"
  setxkbmap -layout "$layouts"
  "$PRESS_KEYS" group "$first_group"
  : >"$SCRATCH/stdout.txt"
  start_game
  find_game_window
  wait_for "the solved board" shot_solved
  reference=$SHOT
  [[ -z $later_group ]] || "$PRESS_KEYS" group "$later_group"
  LAST_STEP=0
  press_at "$KEY_R"
  check_shuffle "$name: the key in R's place" 1 100
  press_at "$KEY_C"
  box_closes_on 入力 Escape
  press_at "$KEY_H"
  box_closes_on Help Return
  close_game_window
  wait_game_exit
  ((GAME_STATUS == 0)) || fail "$name: the game ended with status $GAME_STATUS"
}

for layout in ru ua gr il ara; do
  setxkbmap -layout "$layout"
  letter=$(letter_in_r_place)
  [[ -n $letter && $letter != r ]] || fail "$layout: the key in R's place reads '$letter'"
  note "$layout: the key in R's place reads $letter"
  layout_case "$layout" "$layout" 0
done
# SDL learns the letters from the group in force at start-up, and not again.
layout_case "us,ru: Cyrillic switched to after start-up" us,ru 0 1
layout_case "us,ru: Latin switched to after start-up" us,ru 1 0

note "passed"
