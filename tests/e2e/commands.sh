#!/usr/bin/env bash
# The commands with their boxes: the completion box, help, the shuffle-count
# box with its warning, and the start command's shuffle trace, by key and by
# a click in the Start area.
# Usage: commands.sh GAME_BINARY DATA_DIR [CLOSE_HELPER]
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
open_solved_game

note "the Left arrow on the solved board brings the completion box; Return closes it"
game_key Left
box_closes_on Complete Return

note "H opens the help box; Return closes it"
game_key h
box_closes_on Help Return

note "C, then 50 between full-width spaces in full-width digits, then Return"
game_key c
wait_window 入力
key_to "$FOUND_WIN" ctrl+a
# Each full-width character is typed through a key that xdotool remaps for
# it; a slow box (a sanitizer build) must read one before the next remaps.
xdo type --delay 200 '　５０　'
box_closes_on 入力 Return

note "R shuffles 50 steps"
first=$(($(stdout_lines) + 1))
game_key r
check_shuffle after_r "$first" 50

note "C, 1e3, Return brings the warning; closing it brings a new input box; Escape cancels"
refused_answer_then_cancel 1e3

note "a left click in the Start area writes its trace, then shuffles 50 steps again"
first=$(($(stdout_lines) + 1))
click 300 450
wait_for "the Start click's trace" stdout_has_lines "$first"
[[ $(sed -n "${first}p" "$SCRATCH/stdout.txt") == "$(click_trace 300 450)" ]] ||
  fail "the line before the shuffle: $(sed -n "${first}p" "$SCRATCH/stdout.txt")"
check_shuffle after_start_click $((first + 1)) 50
expect_game_running "after the commands"

note "passed"
