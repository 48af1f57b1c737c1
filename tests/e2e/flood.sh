#!/usr/bin/env bash
# A flood of input as a restless player makes it: 2,000 key presses that do
# nothing with 20 real moves among them, and 300 clicks on the footer. Every
# one is handled, in order: the save afterwards holds exactly the 20 moves,
# and standard output exactly the 300 click traces.
# Usage: flood.sh GAME_BINARY DATA_DIR CLOSE_HELPER SAVE_CHECK
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
SAVE_CHECK=$(realpath "$4")
save_file=$SCRATCH/puzzle.data
# A board far from solved: Left and Right slide tile 14 to and fro, and no
# move ever completes it.
board=5,1,2,3,9,6,7,4,13,10,11,8,0,14,15,12
echo "$board,7" >"$save_file"
open_solved_game
game_key l
handled_so_far

# Keys that are no command, each unlike the one before: two identical key
# events in the same millisecond would read as a key repeat.
idle=(q 1 Escape Return)
keys=()
moves=0
for ((i = 0; i < 2000; i++)); do
  keys+=("${idle[i % 4]}")
  if ((i % 100 == 50)); then
    if ((moves % 2)); then keys+=(Right); else keys+=(Left); fi
    moves=$((moves + 1))
  fi
done
note "2,000 idle keys and $moves moves"
xdo windowfocus --sync "$GAME_WIN"
# 2,020 keys 3 ms apart take six seconds, and longer on a busy machine.
E2E_TIMEOUT=$((E2E_TIMEOUT * 6)) xdo key --delay 3 "${keys[@]}"

note "300 clicks on the footer outside every button"
: >"$SCRATCH/stdout.txt"
xdo mousemove --window "$GAME_WIN" "${MARKER[@]}"
E2E_TIMEOUT=$((E2E_TIMEOUT * 6)) xdo click --repeat 300 --delay 3 1
marker=$(click_trace "${MARKER[@]}")
wait_for "300 click traces" stdout_has_count_of "$marker" 300

note "S: the save holds the board after exactly 20 moves"
game_key s
handled_so_far
# Tile 14 went to and fro: with an even number of moves it is back.
record=$("$SAVE_CHECK" "$save_file") || fail "$record"
[[ $record == "$board,27" ]] || fail "the save holds $record, not $board,27"
(($(stdout_count_of "$marker") == 301)) || fail "$(stdout_count_of "$marker") click traces, not 301"
expect_game_running "after the flood"
close_game_window
wait_game_exit
((GAME_STATUS == 0)) || fail "exit status $GAME_STATUS"
note "passed"
