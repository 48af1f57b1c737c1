#!/usr/bin/env bash
# With no D-Bus session to connect to (DBUS_SESSION_BUS_ADDRESS=disabled:),
# no connection of the bus takes the lowest free file number first: started
# with standard output or error closed, the display's connection would be
# next. The game still keeps every trace and report out of it: a click trace
# and a failed load's line, then a slide, a save and a normal end.
# Usage: no_session_bus.sh GAME_BINARY DATA_DIR CLOSE_HELPER
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
start_display
save_file=$SCRATCH/puzzle.data

for closed in output error; do
  note "no session bus, standard $closed closed"
  rm -f "$save_file"
  if [[ $closed == output ]]; then
    (cd "$SCRATCH" && exec env DBUS_SESSION_BUS_ADDRESS=disabled: SDL_AUDIODRIVER=dummy "$GAME_BIN" >&- \
      2>"$SCRATCH/stderr.txt") &
  else
    (cd "$SCRATCH" && exec env DBUS_SESSION_BUS_ADDRESS=disabled: SDL_AUDIODRIVER=dummy "$GAME_BIN" \
      >"$SCRATCH/stdout.txt" 2>&-) &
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
