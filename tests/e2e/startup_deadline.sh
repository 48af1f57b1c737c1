#!/usr/bin/env bash
# Start-up never waits without end on another process. With the sound
# server frozen before the game starts, or a Wayland display that takes the
# game's connection and never answers, the game ends within 11 s with status
# 1 and one line naming what it waited for; and when that display hangs up
# during the wait, the same, never a crash.
# Usage: startup_deadline.sh GAME_BINARY DATA_DIR CLOSE_HELPER SILENT_WAYLAND
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" "$3"
SILENT_WAYLAND=$(realpath "$4")
# shellcheck source=sound_lib.sh
source "$(dirname "$0")/sound_lib.sh"

# expect_startup_ended WHAT SECONDS PATTERN: the game ends within SECONDS
# with status 1 and one line on standard error that matches PATTERN.
expect_startup_ended() {
  wait_game_exit "$2"
  note "$1: status $GAME_STATUS, standard error: $(cat "$SCRATCH/stderr.txt")"
  ((GAME_STATUS == 1)) || fail "$1: the game ended with status $GAME_STATUS, not 1"
  (($(stderr_lines) == 1)) || fail "$1: standard error holds $(stderr_lines) lines, not 1"
  grep -Eqx -- "$3" "$SCRATCH/stderr.txt" || fail "$1: the line does not read $3"
}

note "the sound server frozen before the game starts"
start_display
start_sound_servers
signal_sound_servers STOP
start_game_on_server
expect_startup_ended "a frozen sound server" 11 \
  'velkari: the sound server did not answer within 10 s \(to play without sound: SDL_AUDIODRIVER=dummy\)'
signal_sound_servers CONT

# The fake display's socket in a short folder of the test's own.
WAYLAND_DIR=$(mktemp -d /tmp/velkari-wl.XXXXXX)
SILENT_PID=
end_silent_display() {
  [[ -z $SILENT_PID ]] || kill "$SILENT_PID" 2>/dev/null
  rm -rf "$WAYLAND_DIR"
}
E2E_END_HOOKS+=(end_silent_display)

# start_silent_display: a display that never answers, on a fresh socket.
start_silent_display() {
  rm -f "$WAYLAND_DIR/silent"
  "$SILENT_WAYLAND" "$WAYLAND_DIR/silent" >"$SCRATCH/silent.out" &
  SILENT_PID=$!
  wait_for "the silent display's socket" test -S "$WAYLAND_DIR/silent"
}
start_game_on_silent_display() {
  start_game_on_server -u DISPLAY XDG_RUNTIME_DIR="$WAYLAND_DIR" WAYLAND_DISPLAY=silent SDL_AUDIODRIVER=dummy
}
game_connected() { grep -q '^client' "$SCRATCH/silent.out"; }

note "a Wayland display that takes the game and never answers"
start_silent_display
start_game_on_silent_display
expect_startup_ended "a silent display" 11 'velkari: the display did not open the window within 10 s'

note "the same display hanging up during the wait"
kill "$SILENT_PID"
wait "$SILENT_PID" 2>/dev/null || true
start_silent_display
started=$SECONDS
start_game_on_silent_display
wait_for "the game's connection to the silent display" game_connected
kill "$SILENT_PID"
expect_startup_ended "a display that hung up" $((11 - (SECONDS - started))) 'velkari: .*display.*silent.*'
note "passed"
