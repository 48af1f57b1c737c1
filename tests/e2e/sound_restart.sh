#!/usr/bin/env bash
# The game on a PipeWire desktop's sound server, with SDL's own choice of
# driver (the PulseAudio protocol) or, as "alsa", SDL's ALSA driver through
# PipeWire's ALSA plugin: two slides give two clicks on the sink's monitor,
# each 2,205 frames at the rate of the game's stream. The servers killed and
# started again, as an upgrade or a crash does: the game plays on and takes
# input while they are gone, the CPU of its threads beside the main loop
# stays within 20 points of before (through the ALSA plugin, its memory 10 s
# after the kill within 20 MiB of before), and once the servers are back,
# two slides are heard again.
# Usage: sound_restart.sh GAME_BINARY DATA_DIR CLOSE_HELPER pulse|alsa [PLUGIN_CACHE]
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" "$3"
# shellcheck source=sound_lib.sh
source "$(dirname "$0")/sound_lib.sh"
driver=$4
start_display
start_sound_servers

game_env=()
if [[ $driver == alsa ]]; then
  use_pipewire_alsa_plugin "${5:?a folder for the plugin package}"
  game_env=(SDL_AUDIODRIVER=alsa HOME="$ALSA_HOME")
fi

start_game_on_server "${game_env[@]}"
find_game_window
wait_for "the solved board" shot_solved
wait_for "the game's stream on the sound server" game_stream_on_server
two_slides_heard "before the servers went"

cpu_before=$(cpu_percent 2)
rss_before=$(resident_mib)
note "before the kill: CPU beside the main loop $cpu_before %, resident $rss_before MiB"
kill_sound_servers
killed_at=$SECONDS
# SDL's audio thread on a dead connection (or the mixer asked for nothing)
# shows within the first second or two; the game gives up its output by then.
sleep 2
cpu_after=$(cpu_percent 3)
note "after the kill: CPU beside the main loop $cpu_after %"
expect_game_running "after the sound server was killed"
((cpu_after <= cpu_before + 20)) ||
  fail "the CPU of the game's threads beside its main loop went from $cpu_before % to $cpu_after % with the sound server gone"
# By now the output has been tried again on the missing server more than once.
note "with the servers gone, the game still takes the player's input"
handled_so_far

start_sound_servers
# AddressSanitizer holds freed memory back in its quarantine for a while:
# there the resident size tells nothing of what the game gave back.
if [[ $driver == alsa && -n ${ASAN_OPTIONS:-} ]]; then
  note "memory after the kill not bounded under AddressSanitizer"
elif [[ $driver == alsa ]]; then
  sleep $((killed_at + 10 - SECONDS))
  rss_after=$(resident_mib)
  note "10 s after the kill: resident $rss_after MiB"
  ((rss_after <= rss_before + 20)) ||
    fail "the game's memory grew from $rss_before MiB to $rss_after MiB after the sound server went"
fi
wait_for "the game's stream on the new sound server" game_stream_on_server
two_slides_heard "after the servers came back"

close_game_window
wait_game_exit 2
((GAME_STATUS == 0)) || fail "the game ended with status $GAME_STATUS"
note "passed"
