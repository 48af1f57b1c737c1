#!/usr/bin/env bash
# Key to the click's onset on a real sound server: PipeWire with its session
# manager and its PulseAudio server, on a null sink of its own, as a PipeWire
# desktop runs them, with SDL's own choice of driver. The game beside
# gnome-taquin, whose own sound follows each of its moves. Prints one row
# for the bench table.
# Usage: click_onset.sh GAME_BINARY DATA_DIR PROBE [PRESSES]
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# The row alone goes to standard output; the helpers' notes go with the log.
exec 3>&1 1>&2
# shellcheck source-path=SCRIPTDIR/.. source=tests/e2e/lib.sh
source "$root/tests/e2e/lib.sh"
e2e_init "$1" "$2"
# shellcheck source=tests/e2e/sound_lib.sh
source "$root/tests/e2e/sound_lib.sh"
probe=$(realpath "$3")
presses=${4:-10}
start_display
start_sound_servers

start_game_on_server
find_game_window
wait_for "the game's stream on the sound server" game_stream_on_server
xdo windowfocus --sync "$GAME_WIN"
keys=()
for ((i = 0; i < presses; i++)); do keys+=("${WALK[i % ${#WALK[@]}]}"); done
game=$("$probe" "$SOUND_SINK.monitor" game "${keys[@]}")
# A quit signal ends the game as its window's close does.
kill -TERM "$GAME_PID"
wait_game_exit 5

# The peer moves its tiles by the mouse only, and starts on a shuffled
# board: its gap is found on screen (gnome-taquin 3.38's board of 91-pixel
# cells from (93, 96), the gap plain grey), and the tile beside it is
# clicked into it and back.
GSETTINGS_BACKEND=memory /usr/games/gnome-taquin >"$SCRATCH/taquin.out" 2>&1 &
GAME_PID=$!
taquin_window() { PEER_WIN=$(xdotool search --onlyvisible --name '^Taquin$' 2>/dev/null | head -n 1); [[ -n $PEER_WIN ]]; }
wait_for "gnome-taquin's window" taquin_window
cell_centre() { echo "$((93 + 45 + 91 * ($1 % 4))) $((96 + 45 + 91 * ($1 / 4)))"; }
find_gap() {
  wl_root_shot taquin || return 1
  local c x y grey='srgb(204,204,204)'
  for ((c = 0; c < 16; c++)); do
    read -r x y <<<"$(cell_centre "$c")"
    [[ $(convert "$ROOT_SHOT" -format "%[pixel:p{$x,$y}] %[pixel:p{$((x - 30)),$((y - 30))}] %[pixel:p{$((x + 30)),$((y + 30))}]" info:) == "$grey $grey $grey" ]] &&
      { GAP=$c; return 0; }
  done
  return 1
}
wait_for "gnome-taquin's gap on screen" find_gap
beside=$((GAP % 4 < 3 ? GAP + 1 : GAP - 1))
read -r gx gy <<<"$(cell_centre "$GAP")"
read -r bx by <<<"$(cell_centre "$beside")"
peer_clicks=()
for ((i = 0; i < presses + 1; i++)); do
  if ((i % 2)); then peer_clicks+=("click:$gx,$gy"); else peer_clicks+=("click:$bx,$by"); fi
done
# The peer connects to the server with its first sound: that one is left out.
peer=$("$probe" "$SOUND_SINK.monitor" peer "${peer_clicks[@]}" | cut -f 1,3-)
kill "$GAME_PID"
wait "$GAME_PID" 2>/dev/null || true
GAME_PID=

# summary LINE: how many figures follow the name, their median, least and most.
summary() {
  tr '\t' '\n' <<<"$1" | tail -n +2 | sort -g | awk '
    { v[NR] = $1 } END {
      if (!NR) { print "0 0 0 0"; exit }
      m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "%d %.1f %.1f %.1f\n", NR, m, v[1], v[NR] }'
}
read -r n_game med_game min_game max_game <<<"$(summary "$game")"
read -r n_peer med_peer min_peer max_peer <<<"$(summary "$peer")"
((n_game > 0)) || fail "no press of the game's was heard"
ratio=—
((n_peer > 0)) && ratio=$(awk -v a="$med_game" -v b="$med_peer" 'BEGIN { printf "%.2f ×", a / b }')
printf '%s\t%s\t%s\t%s\t%s\t%s\n' >&3 \
  "Key to the click's onset on PipeWire 0.3's PulseAudio server, SDL's own driver (Xvfb, null sink, median of $n_game)" \
  "$med_game ms" "$med_peer ms (gnome-taquin's own sound after its click, median of $n_peer)" "$ratio" "report" \
  "the game $min_game–$max_game ms, the peer $min_peer–$max_peer ms"
