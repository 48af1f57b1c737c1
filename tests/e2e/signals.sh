#!/usr/bin/env bash
# SIGTERM or SIGINT while a box is open closes the box as Cancel would and
# ends the game as closing its window does: within 2 s, status 0, nothing on
# standard error, and nothing saved (the save file as it was, or still
# absent, and no other file made). One case for each box: help, completion,
# the shuffle-count box, and the warning after a refused answer.
# Usage: signals.sh GAME_BINARY DATA_DIR [CLOSE_HELPER]
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
start_display
save_file=$SCRATCH/puzzle.data
record=5,1,2,3,9,6,7,4,13,10,11,8,0,14,15,12,7

help_box() { game_key h && wait_window Help; }
# Left on the solved board slides nothing and tells the board is complete.
completion_box() { game_key Left && wait_window Complete; }
input_box() { game_key c && wait_window 入力; }
warning_box() {
  input_box
  key_to "$FOUND_WIN" ctrl+a
  xdo type --delay 30 1e3
  key_to "$FOUND_WIN" Return
  wait_window エラー
}

# signal_with_box NAME OPEN SIGNAL SAVE: a new game, the box opened by OPEN,
# then SIGNAL; SAVE is "record" for a save file there before, or "none".
signal_with_box() {
  local name=$1 open=$2 signal=$3 save=$4
  rm -f "$save_file"
  [[ $save == none ]] || echo "$record" >"$save_file"
  # The silent audio driver: the disk driver announces itself on stderr.
  start_game SDL_AUDIODRIVER=dummy
  find_game_window
  wait_for "the solved board" shot_solved
  "$open"
  local files_before
  files_before=$(ls -A "$SCRATCH")
  kill "-$signal" "$GAME_PID"
  wait_game_exit 2
  note "$name, $signal: status $GAME_STATUS"
  ((GAME_STATUS == 0)) || fail "$name, $signal: the game ended with status $GAME_STATUS, not 0"
  [[ ! -s $SCRATCH/stderr.txt ]] || fail "$name, $signal: standard error holds: $(cat "$SCRATCH/stderr.txt")"
  if [[ $save == none ]]; then
    [[ ! -e $save_file ]] || fail "$name, $signal: a save file was made: $(cat "$save_file")"
  else
    [[ $(cat "$save_file") == "$record" ]] || fail "$name, $signal: the save file holds $(cat "$save_file")"
  fi
  [[ $(ls -A "$SCRATCH") == "$files_before" ]] ||
    fail "$name, $signal: files came or went: $(diff <(echo "$files_before") <(ls -A "$SCRATCH"))"
}

signal_with_box "the help box" help_box TERM none
signal_with_box "the completion box" completion_box TERM record
signal_with_box "the shuffle-count box" input_box INT record
signal_with_box "the warning after a refused answer" warning_box TERM record
note "passed"
