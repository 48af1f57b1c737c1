#!/usr/bin/env bash
# SIGTERM or SIGINT while a box is open closes the box as Cancel would and
# ends the game as closing its window does: within 2 s, status 0, nothing on
# standard error, and nothing saved (the save file as it was, or still
# absent, and no other file made). One case for each box: help, completion,
# the shuffle-count box, and the warning after a refused answer. Then with
# standard output a full pipe that nobody reads, and with the game held in
# a write to standard error that nobody reads: SIGTERM still ends it within
# 2 s, and a second SIGTERM ends it at once.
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

# full_pipe: a FIFO that the script holds open for reading on PIPE_FD and
# never reads, filled to the brim with zero bytes, at $SCRATCH/full.
full_pipe() {
  rm -f "$SCRATCH/full"
  mkfifo "$SCRATCH/full"
  exec {PIPE_FD}<>"$SCRATCH/full"
  # Writes without waiting until the pipe takes no more.
  dd if=/dev/zero of="$SCRATCH/full" bs=4096 count=1024 oflag=nonblock status=none 2>/dev/null || true
}
close_full_pipe() { exec {PIPE_FD}>&-; }

# start_game_writing_to OUT ERR: the game with its standard output and error
# on those files, the script's hold on the pipe not handed on.
start_game_writing_to() {
  (exec {PIPE_FD}>&- && cd "$SCRATCH" && exec env SDL_AUDIODRIVER=dummy "$GAME_BIN" >"$1" 2>"$2") &
  GAME_PID=$!
  find_game_window
  wait_for "the solved board" shot_solved
}

# The game's main thread is in a write to descriptor $1 that has not returned.
held_in_write_to() {
  local call fd
  read -r call fd _ <"/proc/$GAME_PID/syscall" 2>/dev/null || return 1
  [[ $call == 1 && $((fd)) -eq $1 ]]
}

note "standard output a full pipe: clicks and two shuffles of 1000 steps, a box, then SIGTERM"
full_pipe
start_game_writing_to "$SCRATCH/full" "$SCRATCH/stderr.txt"
click 180 447
click 180 447
input_box
key_to "$FOUND_WIN" ctrl+a
xdo type --delay 30 1000
box_closes_on 入力 Return
game_key r
# Apart, so that SDL reads no key repeat.
sleep 0.05
game_key r
help_box
kill -TERM "$GAME_PID"
wait_game_exit 2
((GAME_STATUS == 0)) || fail "SIGTERM, standard output full: the game ended with status $GAME_STATUS, not 0"
[[ ! -s $SCRATCH/stderr.txt ]] || fail "SIGTERM, standard output full: standard error holds: $(cat "$SCRATCH/stderr.txt")"
close_full_pipe

# A load with no save file says so on standard error, here a full pipe: the
# game is held in that write for as long as nobody reads.
held_in_report() {
  rm -f "$save_file"
  full_pipe
  start_game_writing_to "$SCRATCH/stdout.txt" "$SCRATCH/full"
  game_key l
  wait_for "the game held in its write to standard error" held_in_write_to 2
}

note "held in a write to standard error: SIGTERM ends the game within 2 s"
held_in_report
kill -TERM "$GAME_PID"
wait_game_exit 2
((GAME_STATUS == 0)) || fail "SIGTERM, held in a write: the game ended with status $GAME_STATUS, not 0"
close_full_pipe

note "held in a write to standard error: a second SIGTERM ends the game at once"
held_in_report
kill -TERM "$GAME_PID"
# Two signals at the same moment would be taken as one.
sleep 0.1
kill -TERM "$GAME_PID"
wait_game_exit 1
((GAME_STATUS == 0)) || fail "SIGTERM twice: the game ended with status $GAME_STATUS, not 0"
close_full_pipe
note "passed"
