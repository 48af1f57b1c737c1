#!/usr/bin/env bash
# The sound server frozen (SIGSTOP) under a running game, as a server held
# in a debugger or swapped out is: the game plays on, a slide still slides,
# and closing its window ends it within 2 s with status 0, whether the close
# comes at once or once the output counts as lost and its close waits on the
# server.
# Usage: sound_frozen.sh GAME_BINARY DATA_DIR CLOSE_HELPER
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
# shellcheck source=sound_lib.sh
source "$(dirname "$0")/sound_lib.sh"
start_display
start_sound_servers

after_right=(1 2 3 4 5 6 7 8 9 10 11 12 13 14 0 15)
for when in "at once" "3 s later"; do
  note "the servers frozen, the window closed $when"
  start_game_on_server
  find_game_window
  wait_for "the solved board" shot_solved
  reference=$SHOT
  wait_for "the game's stream on the sound server" game_stream_on_server
  signal_sound_servers STOP
  if [[ $when != "at once" ]]; then
    game_key Right
    wait_board "a slide with the server frozen" "$reference" "${after_right[@]}"
    # The output counts as lost after 1.5 s without a mix; its close then
    # waits on the frozen server.
    sleep 3
  fi
  close_game_window
  wait_game_exit 2
  ((GAME_STATUS == 0)) || fail "closed $when: the game ended with status $GAME_STATUS"
  signal_sound_servers CONT
done
note "passed"
