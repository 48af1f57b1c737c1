#!/usr/bin/env bash
# The traces are best effort: with standard output piped into a reader that
# has gone (as in `velkari | head -c1`), or with standard output or error
# closed (`velkari >&-`), the game plays on, saves, and ends normally when its
# window is closed. With a reader that stops (a full pipe that nobody reads,
# a terminal paused with Ctrl-S), the game slides, saves, shuffles and
# answers its boxes all the same; when the reader catches up it gets every
# trace, whole and in order.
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

note "a reader that stops: standard output a full pipe that nobody reads"
rm -f "$save_file"
mkfifo "$SCRATCH/full"
exec {pipe_fd}<>"$SCRATCH/full"
# Writes without waiting until the pipe takes no more.
dd if=/dev/zero of="$SCRATCH/full" bs=4096 count=1024 oflag=nonblock status=none 2>/dev/null || true
(exec {pipe_fd}>&- && cd "$SCRATCH" && exec env SDL_AUDIODRIVER=dummy "$GAME_BIN" >"$SCRATCH/full" \
  2>"$SCRATCH/stderr.txt") &
GAME_PID=$!
find_game_window
wait_for "the solved board" shot_solved
reference=$SHOT
after_right=(1 2 3 4 5 6 7 8 9 10 11 12 13 14 0 15)
first_marker=(20 480)
click "${first_marker[@]}"
game_key Right
wait_board after_right "$reference" "${after_right[@]}"
game_key s
wait_for "the save file" test -s "$save_file"
[[ $(cat "$save_file") == "$(IFS=,; echo "${after_right[*]}"),1" ]] ||
  fail "a reader that stops: the save holds $(cat "$save_file")"
game_key c
wait_window 入力
key_to "$FOUND_WIN" ctrl+a
xdo type --delay 30 1000
box_closes_on 入力 Return
# 50 ms apart, so that SDL reads no key repeat.
for _ in 1 2 3; do game_key r && sleep 0.05; done
game_key h
box_closes_on Help Return
click "${MARKER[@]}"
expect_game_running "while standard output was full"

note "the reader catches up: both click traces and the three shuffles, whole and in order"
cat "$SCRATCH/full" >"$SCRATCH/drained" &
last_marker=$(click_trace "${MARKER[@]}")
drained_has_last_marker() { grep -aFq -- "$last_marker" "$SCRATCH/drained"; }
wait_for "the last click trace from the drained pipe" drained_has_last_marker
# The zero bytes that filled the pipe come first.
mapfile -t lines < <(tr -d '\0' <"$SCRATCH/drained")
((${#lines[@]} == 3002)) || fail "a reader that stops: ${#lines[@]} lines came, not 3002"
[[ ${lines[0]} == "$(click_trace "${first_marker[@]}")" && ${lines[3001]} == "$last_marker" ]] ||
  fail "a reader that stops: the click traces are not first and last: ${lines[0]} ... ${lines[3001]}"
for walk in 0 1 2; do
  replay_walk "${lines[@]:$((1 + walk * 1000)):1000}" ||
    fail "a reader that stops: shuffle $((walk + 1)) is not a walk of whole steps in order"
done
wait_board after_shuffles "$reference" "${BOARD[@]}"
close_game_window
wait_game_exit
exec {pipe_fd}>&-
((GAME_STATUS == 0)) || fail "a reader that stops: the game ended with status $GAME_STATUS"
[[ ! -s $SCRATCH/stderr.txt ]] || fail "a reader that stops: standard error holds: $(cat "$SCRATCH/stderr.txt")"

note "a terminal paused with Ctrl-S: a click, Right and S still slide and save; Ctrl-Q lets the trace out"
rm -f "$save_file"
mkfifo "$SCRATCH/typed"
exec {typed_fd}<>"$SCRATCH/typed"
# script(1) gives the game a terminal of its own, types into it what comes
# through the FIFO, and copies what the terminal shows into terminal.txt.
(cd "$SCRATCH" &&
  exec script -q -f -e -c "env SDL_AUDIODRIVER=dummy $(printf %q "$GAME_BIN") 2>stderr.txt" /dev/null \
    <&"$typed_fd" >"$SCRATCH/terminal.txt") &
GAME_PID=$!
find_game_window
wait_for "the solved board" shot_solved
printf '\x13' >&"$typed_fd"
# The terminal's line discipline takes Ctrl-S as the game's output stopped,
# as soon as script(1) has read it from the FIFO and typed it.
fifo_drained() { ! read -r -t 0 -u "$typed_fd"; }
wait_for "the terminal to take Ctrl-S" fifo_drained
click 180 447
game_key Right
wait_board after_right_paused "$reference" "${after_right[@]}"
game_key s
wait_for "the save file" test -s "$save_file"
[[ $(cat "$save_file") == "$(IFS=,; echo "${after_right[*]}"),1" ]] ||
  fail "a paused terminal: the save holds $(cat "$save_file")"
! grep -aFq "$last_marker" "$SCRATCH/terminal.txt" || fail "a paused terminal showed the click trace"
printf '\x11' >&"$typed_fd"
terminal_shows_trace() { tr -d '\r' <"$SCRATCH/terminal.txt" | grep -Fxq -- "$last_marker"; }
wait_for "the click trace on the terminal going on" terminal_shows_trace
close_game_window
wait_game_exit
exec {typed_fd}>&-
((GAME_STATUS == 0)) || fail "a paused terminal: the game ended with status $GAME_STATUS"

# Closed, the stream's number must not go to the next file the game opens
# (the display's connection first), which would then take a trace or a
# report and stop the game. With a D-Bus session, the bus's connection takes
# that number first; with none (DBUS_SESSION_BUS_ADDRESS=disabled:) the
# display's connection would be next.
for bus in "a D-Bus session" "no D-Bus session"; do
  bus_env=()
  [[ $bus == "a D-Bus session" ]] || bus_env=(DBUS_SESSION_BUS_ADDRESS=disabled:)
  for closed in output error; do
    case_name="standard $closed closed, $bus"
    note "$case_name: a click trace and a failed load's line, then a save"
    rm -f "$save_file"
    if [[ $closed == output ]]; then
      (cd "$SCRATCH" && exec env "${bus_env[@]}" SDL_AUDIODRIVER=dummy "$GAME_BIN" >&- \
        2>"$SCRATCH/stderr.txt") &
    else
      (cd "$SCRATCH" && exec env "${bus_env[@]}" SDL_AUDIODRIVER=dummy "$GAME_BIN" \
        >"$SCRATCH/stdout.txt" 2>&-) &
    fi
    GAME_PID=$!
    find_game_window
    wait_for "the solved board" shot_solved
    click 180 447
    game_key l
    game_key Right s
    wait_for "the save file" test -s "$save_file"
    grep -Eq '^([0-9]+,){16}1$' "$save_file" || fail "$case_name: the save holds: $(cat "$save_file")"
    close_game_window
    wait_game_exit 5
    ((GAME_STATUS == 0)) || fail "$case_name: the game ended with status $GAME_STATUS"
  done
done
note "passed"
