#!/usr/bin/env bash
# An end-to-end script that fails, or that is stopped, ends everything it
# started: each case runs a script of the shared helpers that starts a
# display, the game and what else the case needs, then fails on purpose; once
# it has ended, no process of its own is left. Each case's processes are
# known by a private TMPDIR in their environment, which every one inherits.
# Usage: leftovers.sh GAME_BINARY DATA_DIR CLOSE_HELPER [SUPPRESSIONS]
# With SUPPRESSIONS (memcheck's), the valgrind session is one of the cases.
# shellcheck source-path=SCRIPTDIR source=lib.sh
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
e2e_init "$1" "$2" "$3"
suppressions=${4:+$(realpath "$4")}

game_running() { open_solved_game; }
help_box_open() {
  open_solved_game
  game_key h
  wait_window Help
}
key_presser_running() {
  open_solved_game
  xdo key --delay 500 1 2 3 4 5 6 7 8 9 &
}
under_memcheck() {
  start_display
  start_game valgrind --tool=memcheck --log-file="$SCRATCH/memcheck.%p.log"
  wait_for "memcheck to start the game" compgen -G "$SCRATCH/memcheck.*.log"
}
on_weston() {
  start_display
  start_weston
  start_game SDL_AUDIODRIVER=dummy
  find_game_window
}
# The desktops' compositors with their D-Bus sessions, sway as its own user.
on_gnome() { desktop_game_running gnome; }
on_kde() { desktop_game_running kde; }
on_sway() { desktop_game_running sway; }

# marked_processes MARKER: the live processes (no zombies) whose environment
# holds TMPDIR=MARKER, one "pid command" a line.
marked_processes() {
  local environ pid line fields
  while read -r environ; do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    read -r line 2>/dev/null <"/proc/$pid/stat" || continue
    read -ra fields <<<"${line##*) }"
    [[ ${fields[0]} != Z ]] || continue
    echo "$pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
  done < <(grep -lzxF "TMPDIR=$1" /proc/[0-9]*/environ 2>/dev/null)
}
none_marked() { [[ -z $(marked_processes "$1") ]]; }

# expect_nothing_left NAME MARKER: waits a moment for the last of them to go
# (a helper sees its compositor gone only a little later), then fails on
# any still there, after ending them.
expect_nothing_left() {
  local name=$1 marker=$2 tries left
  for ((tries = 0; tries < 50; tries++)); do
    none_marked "$marker" && return 0
    sleep 0.1
  done
  left=$(marked_processes "$marker")
  awk '{ print $1 }' <<<"$left" | xargs -r kill -KILL 2>/dev/null || true
  fail "$name: the script left these running: $left"
}

# fails_leaving_nothing NAME SETUP: a script that runs SETUP and then fails.
fails_leaving_nothing() {
  local name=$1 setup=$2 marker status=0
  marker=$SCRATCH/case-$setup
  mkdir "$marker"
  TMPDIR=$marker bash -c "$(declare -f "$setup")
    source '$here/lib.sh'
    source '$here/compositors.sh'
    e2e_init '$GAME_BIN' '$DATA_DIR' '$CLOSE_HELPER'
    $setup
    fail 'on purpose, with everything running'" >"$marker.log" 2>&1 || status=$?
  ((status == 1)) || fail "$name: the failing script ended with status $status: $(tail -n 5 "$marker.log")"
  grep -q '^FAIL: on purpose' "$marker.log" || fail "$name: the script failed early: $(grep FAIL "$marker.log")"
  expect_nothing_left "$name" "$marker"
  note "$name: nothing left"
}

fails_leaving_nothing "a check fails while the game runs" game_running
fails_leaving_nothing "a check fails with the help box open" help_box_open
fails_leaving_nothing "a check fails while keys are being pressed" key_presser_running
fails_leaving_nothing "a check fails with the game under memcheck" under_memcheck
fails_leaving_nothing "a check fails on Weston" on_weston
# sway's user reaches its case's folder through this script's own.
chmod 711 "$SCRATCH"
for desktop in gnome kde sway; do
  fails_leaving_nothing "a check fails on the $desktop desktop's compositor" "on_$desktop"
done

note "a script stopped by SIGTERM while it waits ends what it started"
marker=$SCRATCH/case-stopped
mkdir "$marker"
TMPDIR=$marker bash -c "source '$here/lib.sh'
  e2e_init '$GAME_BIN' '$DATA_DIR' '$CLOSE_HELPER'
  open_solved_game
  touch '$marker.ready'
  E2E_TIMEOUT=600 wait_for 'a signal' false" >"$marker.log" 2>&1 &
stopped=$!
wait_for "the script to have its game running" test -e "$marker.ready"
kill -TERM "$stopped"
status=0
wait "$stopped" || status=$?
((status != 0)) || fail "the stopped script ended with status 0"
expect_nothing_left "a script stopped by SIGTERM" "$marker"

if [[ -n $suppressions ]]; then
  note "the valgrind session, every wait cut to 2 s so that it fails"
  marker=$SCRATCH/case-session
  mkdir "$marker"
  status=0
  TMPDIR=$marker E2E_TIMEOUT=2 bash "$here/../valgrind/session.sh" "$GAME_BIN" "$DATA_DIR" \
    "$CLOSE_HELPER" "$suppressions" >"$marker.log" 2>&1 || status=$?
  ((status != 0)) || fail "the valgrind session passed with 2 s waits"
  expect_nothing_left "the failed valgrind session" "$marker"
fi
note "passed"
