#!/usr/bin/env bash
# A start-up that cannot succeed ends cleanly: status 1, one line on
# standard error naming what failed, no crash and no core dump.
# Usage: startup_failures.sh GAME_BINARY DATA_DIR [CLOSE_HELPER]
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
start_display
ulimit -c unlimited 2>/dev/null || true

# A failed start-up takes a moment; a game still running after this has not
# noticed that it failed.
STARTUP_TIMEOUT=10

no_piece_image() { rm piece200.png; }
frame_not_png() { echo "not an image" >frame.png; }
# A FIFO that nothing writes would hold an open for ever.
piece_image_fifo() { rm piece200.png && mkfifo piece200.png; }
as_is() { :; }

# [CASE_AUDIO=driver] run_case NAME PREPARE STDERR_PATTERN [VAR=value | -u VAR]...
run_case() {
  local name=$1 prepare=$2 pattern=$3
  shift 3
  local dir=$SCRATCH/$name status=0
  mkdir "$dir"
  cp "$SCRATCH/frame.png" "$SCRATCH/piece200.png" "$dir/"
  (cd "$dir" && "$prepare")
  # The silent audio driver, unless the case sets CASE_AUDIO: the disk
  # driver announces itself on stderr.
  (cd "$dir" && exec env "$@" SDL_AUDIODRIVER="${CASE_AUDIO:-dummy}" \
    timeout -k 2 "$STARTUP_TIMEOUT" "$GAME_BIN" >stdout.txt 2>stderr.txt) || status=$?
  note "$name: status $status, stderr: $(cat "$dir/stderr.txt")"
  ((status != 124 && status != 137)) || fail "$name: the game was still running after ${STARTUP_TIMEOUT}s"
  ((status == 1)) || fail "$name: exit status $status, not 1"
  [[ $(wc -l <"$dir/stderr.txt") -eq 1 ]] ||
    fail "$name: standard error holds $(wc -l <"$dir/stderr.txt") lines, not 1"
  grep -Eq "$pattern" "$dir/stderr.txt" || fail "$name: the message does not name $pattern"
  [[ -z $(find "$dir" -name 'core*') ]] || fail "$name: left a core dump"
}

run_case piece_image_missing no_piece_image 'piece200\.png in /.*/piece_image_missing: '
run_case frame_not_png frame_not_png 'frame\.png'
run_case piece_image_fifo piece_image_fifo 'piece200\.png in /.*/piece_image_fifo: cannot load image: is not a regular file$'
# No display at all: nothing for the window to open on. The runtime directory
# is a real one, as in a login session, so that only the game speaks.
mkdir -m 700 "$SOCKETS/runtime"
# The line names the displays it looked for, so the player sees which.
run_case no_display as_is 'no display found \(DISPLAY not set, WAYLAND_DISPLAY not set\)' \
  -u DISPLAY -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$SOCKETS/runtime"
# As over ssh or in a bare root: not even a runtime directory. The one line
# is the game's own, word for word; no library speaks before it.
run_case no_display_at_all as_is \
  '^velkari: window: cannot start video: no display found \(DISPLAY not set, WAYLAND_DISPLAY not set\)$' \
  -u DISPLAY -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR
run_case display_gone as_is 'no display found \(DISPLAY=:1999, WAYLAND_DISPLAY=velkari-none\)' \
  -u SDL_VIDEODRIVER DISPLAY=:1999 WAYLAND_DISPLAY=velkari-none XDG_RUNTIME_DIR="$SOCKETS/runtime"
# Without a sound card the line says how to play without sound.
CASE_AUDIO=velkari-none run_case no_sound as_is \
  'audio output: .*\(to play without sound: SDL_AUDIODRIVER=dummy\)'

note "passed"
