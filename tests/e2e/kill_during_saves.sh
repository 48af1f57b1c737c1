#!/usr/bin/env bash
# A game killed while it saves loses nothing: the player presses S again and
# again and the game is killed at random moments, about fifty times, started
# afresh each time. After every kill the save file holds a whole record that
# the game's own loader takes, and at most one temporary file is left.
# Usage: kill_during_saves.sh GAME_BINARY DATA_DIR CLOSE_HELPER SAVE_CHECK
# Set E2E_SEED to replay the kill moments of an earlier run.
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" "$3"
SAVE_CHECK=$(realpath "$4")
start_display
save_file=$SCRATCH/puzzle.data

KILLS=50
# The S presses of one round: 4 ms apart, so none reads as a key repeat.
PRESSES=60
PRESS_DELAY_MS=4
seed=${E2E_SEED:-$(( $(date +%s%N) % 32768 ))}
RANDOM=$seed
note "seed $seed (E2E_SEED=$seed replays these kill moments)"

# The record on disk before the first round, and the one every save writes.
before=5,1,2,3,9,6,7,4,13,10,11,8,0,14,15,12,7
solved=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,0,0
echo "$before" >"$save_file"

# Any file beside the save that the game made: none but its own temporaries.
temporaries() { find "$SCRATCH" -maxdepth 1 -name 'puzzle.data.*' | wc -l; }

# check_after WHAT: the save file is a whole record the loader takes, one of
# the two the game can have written, and at most one temporary is beside it.
check_after() {
  local record left
  record=$("$SAVE_CHECK" "$save_file") || fail "$1: $record"
  [[ $record == "$before" || $record == "$solved" ]] || fail "$1: the save file holds $record"
  left=$(temporaries)
  ((left <= 1)) || fail "$1: $left temporary files are left: $(find "$SCRATCH" -maxdepth 1 -name "puzzle.data.*" -printf "%f ")"
}

keys=()
for ((i = 0; i < PRESSES; i++)); do keys+=(s); done
left_behind=0
for ((round = 1; round <= KILLS; round++)); do
  start_game
  find_game_window
  xdo windowfocus --sync "$GAME_WIN"
  xdo key --delay "$PRESS_DELAY_MS" "${keys[@]}" &
  presser=$!
  # Anywhere from the first presses to past the last one.
  sleep "$(printf '0.%03d' $((RANDOM % 300)))"
  kill -KILL "$GAME_PID"
  wait "$GAME_PID" 2>/dev/null || true
  GAME_PID=
  wait "$presser" 2>/dev/null || true
  check_after "kill $round"
  left_behind=$((left_behind + $(temporaries)))
done
note "$KILLS kills survived; $left_behind of them left a temporary file behind"

note "the next save clears what the last kill left"
# A save puts a new file in the record's place: its inode and time tell a
# record written now from one that an earlier round left.
file_stamp() { stat -c '%i %.9Y' "$save_file"; }
saved_anew_and_clean() {
  [[ $(file_stamp) != "$1" ]] && [[ $("$SAVE_CHECK" "$save_file") == "$solved" ]] && (($(temporaries) == 0))
}
stamp=$(file_stamp)
start_game
find_game_window
game_key s
wait_for "a new save of the solved board with no temporary file beside it" saved_anew_and_clean "$stamp"
note "passed"
