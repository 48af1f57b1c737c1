#!/usr/bin/env bash
# The traces are best effort: with standard output piped into a reader that
# has gone (as in `velkari | head -c1`), or with standard output or error
# closed (`velkari >&-`), the game plays on, saves, and ends normally when its
# window is closed.
# Usage: output_gone.sh GAME_BINARY DATA_DIR CLOSE_HELPER
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
start_display
save_file=$SCRATCH/puzzle.data

# The reader takes the first byte of the first trace and leaves.
mkfifo "$SCRATCH/out"
head -c1 <"$SCRATCH/out" >"$SCRATCH/first_byte" &
reader=$!
(cd "$SCRATCH" && exec env SDL_AUDIODRIVER=dummy "$GAME_BIN" >"$SCRATCH/out" \
  2>"$SCRATCH/stderr.txt") &
GAME_PID=$!
find_game_window
wait_for "the solved board" shot_solved

note "the first click trace reaches the reader, which then goes"
click 180 447
wait "$reader"
[[ -s $SCRATCH/first_byte ]] || fail "the reader got nothing"

note "later clicks and the shuffle's trace go nowhere, and the game plays on"
{ click 180 447 && game_key r && click 180 447 && game_key s; } 2>/dev/null ||
  { game_exited && fail "the game ended at a trace that had no reader"; } ||
  fail "xdotool could not reach the game window"
wait_for "the save file" test -s "$save_file"
expect_game_running "after traces written to a reader that has gone"
grep -Eq '^([0-9]+,){16}0$' "$save_file" || fail "the save file holds: $(cat "$save_file")"

note "closing the window still ends the game with status 0"
close_game_window
wait_game_exit
((GAME_STATUS == 0)) || fail "the game ended with status $GAME_STATUS"
[[ ! -s $SCRATCH/stderr.txt ]] || fail "standard error holds: $(cat "$SCRATCH/stderr.txt")"

# Closed, the stream's number must not go to the next file the game opens
# (the display's connection first), which would then take a trace or a
# report and stop the game.
for closed in output error; do
  note "standard $closed closed: a click trace and a failed load's line, then a save"
  rm -f "$save_file"
  if [[ $closed == output ]]; then
    (cd "$SCRATCH" && exec env SDL_AUDIODRIVER=dummy "$GAME_BIN" >&- 2>"$SCRATCH/stderr.txt") &
  else
    (cd "$SCRATCH" && exec env SDL_AUDIODRIVER=dummy "$GAME_BIN" >"$SCRATCH/stdout.txt" 2>&-) &
  fi
  GAME_PID=$!
  find_game_window
  wait_for "the solved board" shot_solved
  click 180 447
  game_key l
  game_key Right s
  wait_for "the save file" test -s "$save_file"
  grep -Eq '^([0-9]+,){16}1$' "$save_file" || fail "standard $closed closed: the save holds: $(cat "$save_file")"
  close_game_window
  wait_game_exit 5
  ((GAME_STATUS == 0)) || fail "standard $closed closed: the game ended with status $GAME_STATUS"
done
note "passed"
