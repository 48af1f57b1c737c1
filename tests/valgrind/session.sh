#!/usr/bin/env bash
# One scripted session of the real game under valgrind's memcheck, in a
# private Xvfb display: the four arrows (the last one completes the board and
# brings its box), R, S, L, H and its box, C and Escape, and closing the
# window. Any invalid read or write, or any use of uninitialised memory that
# the suppressions do not put down to a library, ends the game with status 99.
# Leaks are the sanitizer build's business.
# Usage: session.sh GAME_BINARY DATA_DIR CLOSE_HELPER SUPPRESSIONS

# Everything runs many times slower under memcheck; the waits only guard
# against a hang.
E2E_TIMEOUT=${E2E_TIMEOUT:-90}
# shellcheck source-path=SCRIPTDIR source=../e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh"
suppressions=$(realpath "$4")
e2e_init "$1" "$2" "$3"
# One log per process: a library may fork a helper before it runs another
# program (GLib starting a session bus where none runs, with dbus-x11), and
# such a child's log ends at its exec without a summary. Only the game's own
# log counts; valgrind runs the game in the process that start_game made.
logs=$SCRATCH/memcheck
report_memcheck() {
  local log
  for log in "$logs".*.log; do
    [[ -f $log ]] && { echo "--- $(basename "$log"):" >&2; tail -n 200 "$log" >&2; }
  done
}
E2E_FAILURE_HOOKS+=(report_memcheck)

start_display
# GLib's slice allocator hands out memory that memcheck cannot follow.
# start_game hands its words to env, so valgrind runs the game.
start_game G_SLICE=always-malloc G_DEBUG=gc-friendly \
  valgrind --tool=memcheck --error-exitcode=99 --errors-for-leak-kinds=none --leak-check=no \
  --num-callers=30 --track-origins=yes --suppressions="$suppressions" --log-file="$logs.%p.log"
game_pid=$GAME_PID
find_game_window
wait_for "the solved board" shot_solved
reference=$SHOT

# A slide by each arrow, a save, a load that undoes a slide, and a last
# slide that solves the board and brings the completion box.
after_right=(1 2 3 4 5 6 7 8 9 10 11 12 13 14 0 15)
after_down=(1 2 3 4 5 6 7 8 9 10 0 12 13 14 11 15)

note "Right slides tile 15; S saves that board"
game_key Right
wait_board after_right "$reference" "${after_right[@]}"
game_key s
handled_so_far
[[ $(cat "$SCRATCH/puzzle.data") == "$(IFS=,; echo "${after_right[*]}"),1" ]] ||
  fail "the save file holds: $(cat "$SCRATCH/puzzle.data")"

note "Down slides tile 11; L brings the saved board back"
game_key Down
wait_board after_down "$reference" "${after_down[@]}"
game_key l
wait_board loaded "$reference" "${after_right[@]}"

note "Down and Up slide tile 11 down and back; Left solves the board"
game_key Down
wait_board after_down_again "$reference" "${after_down[@]}"
game_key Up
wait_board after_up "$reference" "${after_right[@]}"
game_key Left
box_closes_on Complete Return

note "R shuffles a hundred steps"
first=$(($(stdout_lines) + 1))
game_key r
handled_so_far
(($(stdout_from "$first" | wc -l) == 101)) || fail "R wrote: $(stdout_from "$first" | head)"

note "H and its box, C and Escape"
game_key h
box_closes_on Help Return
game_key c
box_closes_on 入力 Escape

note "closing the window ends the game, and memcheck found nothing"
close_game_window
wait_game_exit
((GAME_STATUS == 0)) || fail "the game under memcheck ended with status $GAME_STATUS"
log=$logs.$game_pid.log
[[ -f $log ]] || fail "no memcheck log of the game: $(ls "$SCRATCH")"
grep -q 'ERROR SUMMARY: 0 errors' "$log" || fail "memcheck reports errors in $(basename "$log")"
note "passed"
