#!/usr/bin/env bash
# The save file as a player uses it: S writes the board on screen, L brings
# a hand-written record onto the screen, and a bad file changes nothing.
# Usage: save_load.sh GAME_BINARY DATA_DIR [CLOSE_HELPER]
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
open_solved_game
save_file=$SCRATCH/puzzle.data

# save_file_reads LINE: the file is exactly LINE and its line break, and no
# temporary file is left beside it.
save_file_reads() {
  [[ -f $save_file ]] || fail "no $save_file"
  printf '%s\n' "$1" | cmp -s - "$save_file" || fail "$save_file holds: $(od -c "$save_file" | head)"
  local left
  left=$(find "$SCRATCH" -maxdepth 1 -name 'puzzle.data?*')
  [[ -z $left ]] || fail "left beside the save file: $left"
}

note "Right, then S writes the board on screen and the count"
game_key Right
wait_board after_right "$reference" 1 2 3 4 5 6 7 8 9 10 11 12 13 14 0 15
game_key s
handled_so_far
save_file_reads 1,2,3,4,5,6,7,8,9,10,11,12,13,14,0,15,1

note "L loads a hand-written record, with a CR LF line end, and shows its tiles"
loaded=(5 1 2 3 9 6 7 4 13 10 11 8 0 14 15 12)
printf '%s,7\r\n' "$(IFS=,; echo "${loaded[*]}")" >"$save_file"
game_key l
wait_board loaded "$reference" "${loaded[@]}"
loaded_shot=$SHOT

note "a bad record leaves the board, the count and the screen as they were"
bad_record='1,2,3,x'
echo "$bad_record" >"$save_file"
errors_before=$(stderr_lines)
game_key l
handled_so_far
screenshot after_bad_load
[[ $(convert "$SHOT" "$loaded_shot" -compose difference -composite -format '%[max]' info:) == 0 ]] ||
  fail "the screen changed at the load of a bad record"
expect_game_running "after the load of a bad record"
[[ $(stderr_lines) -eq $((errors_before + 1)) ]] ||
  fail "standard error after the bad load: $(tail -n "+$((errors_before + 1))" "$SCRATCH/stderr.txt")"
tail -n 1 "$SCRATCH/stderr.txt" | grep -q 'puzzle\.data' ||
  fail "the message does not name the file: $(tail -n 1 "$SCRATCH/stderr.txt")"
[[ $(cat "$save_file") == "$bad_record" ]] || fail "the load rewrote the file"

note "play goes on from the loaded game: Left slides tile 14, S writes the count 8"
game_key Left
after_left=(5 1 2 3 9 6 7 4 13 10 11 8 14 0 15 12)
wait_board after_left "$reference" "${after_left[@]}"
game_key s
handled_so_far
save_file_reads "$(IFS=,; echo "${after_left[*]}"),8"
note "passed"
