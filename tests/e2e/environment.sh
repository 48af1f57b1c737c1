#!/usr/bin/env bash
# The process environment changes only while the game has one thread: a
# change beside another thread races with its reads. Launched as a desktop
# launcher may launch it, with a startup id that GTK would take out of the
# environment when the first box opens, and with both kinds of box opened.
# Usage: environment.sh GAME_BINARY DATA_DIR CLOSE_HELPER WATCH_LIBRARY
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
watch=$(realpath "$4")
# The sanitizer's runtime would rather be loaded before anything preloaded.
[[ -z ${ASAN_OPTIONS:-} ]] || export ASAN_OPTIONS="$ASAN_OPTIONS:verify_asan_link_order=0"

start_display
unset GDK_GL
start_game LD_PRELOAD="$watch" DESKTOP_STARTUP_ID="launcher-4242-host-velkari_TIME1"
find_game_window
wait_for "the solved board" shot_solved

note "H and C: both kinds of box open and close"
game_key h
box_closes_on Help Return
game_key c
box_closes_on 入力 Escape
close_game_window
wait_game_exit
((GAME_STATUS == 0)) || fail "exit status $GAME_STATUS: $(cat "$SCRATCH/stderr.txt")"

note "every change to the environment came while one thread ran"
changes=$(grep '^environment: ' "$SCRATCH/stderr.txt" || true)
grep -q '^environment: setenv GDK_GL, threads 1,' <<<"$changes" ||
  fail "GDK_GL was not set while one thread ran: ${changes:-no change at all}"
late=$(grep -v ', threads 1, ' <<<"$changes" || true)
[[ -z $late ]] || fail "changed beside other threads: $late"
note "passed"
