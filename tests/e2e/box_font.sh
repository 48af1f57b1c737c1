#!/usr/bin/env bash
# With no installed face that has the boxes' Japanese glyphs, a box still
# opens, and one line on standard error says why its text shows as empty
# squares and what to install; once, however many boxes follow.
# Usage: box_font.sh GAME_BINARY DATA_DIR CLOSE_HELPER
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
# Only GNU FreeFont, which has the numbers' face and no Japanese.
mkdir "$SCRATCH/fc-cache"
cat >"$SCRATCH/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/freefont</dir>
  <cachedir>$SCRATCH/fc-cache</cachedir>
</fontconfig>
CONF
start_display
start_game FONTCONFIG_FILE="$SCRATCH/fonts.conf"
find_game_window
wait_for "the solved board" shot_solved

note "H: the help box opens, and one line names the missing glyphs"
game_key h
box_closes_on Help Return
line=$(grep -c 'velkari: box "Help": no installed font has the glyphs of its text (install fonts-ipafont-gothic)' \
  "$SCRATCH/stderr.txt" || true)
((line == 1)) || fail "the line for the missing glyphs: $(cat "$SCRATCH/stderr.txt")"

note "H again: no second line"
game_key h
box_closes_on Help Return
(($(grep -c 'no installed font' "$SCRATCH/stderr.txt") == 1)) || fail "said more than once"
expect_game_running "after the boxes"
close_game_window
wait_game_exit
((GAME_STATUS == 0)) || fail "exit status $GAME_STATUS"
note "passed"
