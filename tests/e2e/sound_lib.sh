# shellcheck shell=bash
# A desktop's sound server of the test's own, as a PipeWire desktop runs it:
# PipeWire with its session manager (wireplumber) and its PulseAudio server
# (pipewire-pulse), in a D-Bus session and a runtime folder of their own, on
# a null sink whose monitor the test records. Source it after lib.sh and
# e2e_init, then call start_sound_servers.
#
# The runtime folder is short and under /tmp, whatever TMPDIR is: the
# servers' sockets live in it, and a socket's path must stay under 107 bytes.

SOUND_SINK=velkari_null
SOUND_SERVERS=(pipewire wireplumber pipewire-pulse)
declare -A SOUND_PID=()

# start_sound_servers: the D-Bus session once, then the three servers; waits
# until the PulseAudio server answers and the null sink is the default.
start_sound_servers() {
  if [[ -z ${SOUND_DIR:-} ]]; then
    SOUND_DIR=$(mktemp -d /tmp/velkari-snd.XXXXXX)
    SOUND_RUN=$SOUND_DIR/run
    mkdir -m 700 "$SOUND_RUN"
    # The game, the servers and pactl meet in this folder.
    export XDG_RUNTIME_DIR=$SOUND_RUN
    dbus-daemon --session --fork --address="unix:path=$SOUND_RUN/bus" --print-pid=3 \
      3>"$SOUND_DIR/dbus.pid" >/dev/null
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$SOUND_RUN/bus
    # Never the machine's own configuration or state, nor a login session's.
    export XDG_CONFIG_HOME=$SOUND_DIR/config XDG_STATE_HOME=$SOUND_DIR/state
    E2E_END_HOOKS+=(end_sound_servers)
    E2E_FAILURE_HOOKS+=(sound_server_logs)
  fi
  local server
  rm -f "$SOUND_RUN/pipewire-0"
  for server in "${SOUND_SERVERS[@]}"; do
    # A process group each, so that a kill or a stop reaches only the server.
    setsid "$server" >>"$SOUND_DIR/$server.log" 2>&1 &
    SOUND_PID[$server]=$!
    # The other two connect to PipeWire as they start.
    [[ $server != pipewire ]] || wait_for "PipeWire's socket" test -S "$SOUND_RUN/pipewire-0"
  done
  # Three servers and a session manager coming up on a busy machine: a
  # longer guard than one step's.
  E2E_TIMEOUT=$((E2E_TIMEOUT * 3)) wait_for "the sound server to answer" pulse_server_answers
  wait_for "the null sink as the default" null_sink_made_default
}

pactl_answers() { timeout 2 pactl info >/dev/null 2>&1; }

# pulse_server_answers: the PulseAudio server answers; one that ended as it
# started is started again. PipeWire 1.4's may lose a race for its runtime
# folder to the other two ("mkdir() …/pulse failed: File exists") and end.
pulse_server_answers() {
  pactl_answers && return 0
  local state=Z
  [[ -r /proc/${SOUND_PID[pipewire-pulse]}/stat ]] && read -r _ _ state _ <"/proc/${SOUND_PID[pipewire-pulse]}/stat"
  if [[ $state == Z ]]; then
    setsid pipewire-pulse >>"$SOUND_DIR/pipewire-pulse.log" 2>&1 &
    SOUND_PID[pipewire-pulse]=$!
  fi
  return 1
}
null_sink_is_default() { [[ $(timeout 2 pactl get-default-sink 2>/dev/null) == "$SOUND_SINK" ]]; }

# null_sink_made_default: the null sink is there and the default; asked for
# again until it is. A PulseAudio server that has just begun to answer may
# still refuse a module ("Not supported", PipeWire 1.4) until the session
# manager has set up.
null_sink_made_default() {
  if ! timeout 2 pactl list short sinks 2>/dev/null | awk '{ print $2 }' | grep -Fxq "$SOUND_SINK"; then
    # At the game's rate, 44,100 frames a second: the monitor then hears the
    # click's own frames, none made anew by a resampler.
    timeout 2 pactl load-module module-null-sink sink_name="$SOUND_SINK" rate=44100 channels=2 \
      >/dev/null 2>&1 || return 1
  fi
  timeout 2 pactl set-default-sink "$SOUND_SINK" 2>/dev/null && null_sink_is_default
}

# signal_sound_servers SIGNAL: to each of the three servers.
signal_sound_servers() {
  local server
  for server in "${SOUND_SERVERS[@]}"; do kill "-$1" "${SOUND_PID[$server]}" 2>/dev/null || true; done
}

# kill_sound_servers: the three go at once, as in a crash or an upgrade.
kill_sound_servers() {
  signal_sound_servers KILL
  local server
  for server in "${SOUND_SERVERS[@]}"; do wait "${SOUND_PID[$server]}" 2>/dev/null || true; done
  stop_recording
}

end_sound_servers() {
  [[ -n ${SOUND_DIR:-} ]] || return 0
  signal_sound_servers CONT
  kill_sound_servers
  [[ -s $SOUND_DIR/dbus.pid ]] && kill "$(cat "$SOUND_DIR/dbus.pid")" 2>/dev/null
  if [[ -n ${E2E_KEEP:-} ]]; then note "kept: $SOUND_DIR"; else rm -rf "$SOUND_DIR"; fi
}

sound_server_logs() {
  local server
  for server in "${SOUND_SERVERS[@]}"; do
    echo "--- $server's log:" >&2
    tail -n 20 "$SOUND_DIR/$server.log" >&2
  done
  echo "--- the streams: $(timeout 2 pactl list short sink-inputs 2>&1)" >&2
}

# --- The game on the server --------------------------------------------------

# start_game_on_server [VAR=value...]: the game with no audio driver chosen
# (SDL's own choice, the PulseAudio protocol here) unless one is given.
# shellcheck disable=SC2120,SC2153  # the variables are optional; e2e_init sets GAME_BIN
start_game_on_server() {
  : >"$SCRATCH/stdout.txt"
  (cd "$SCRATCH" && exec env -u SDL_AUDIODRIVER "$@" "$GAME_BIN" >>"$SCRATCH/stdout.txt" \
    2>"$SCRATCH/stderr.txt") &
  GAME_PID=$!
}

# The game's stream on the server: its index and sample rate. Through
# PipeWire's ALSA plugin only the stream's client names the game's process.
game_stream() {
  local clients
  clients=$(timeout 2 pactl list clients 2>/dev/null | awk -v pid="$GAME_PID" '
    /^Client #/ { client = substr($2, 2) }
    /application.process.id = / { p = $3; gsub(/"/, "", p); if (p == pid) print client }')
  [[ -n $clients ]] || return 0
  timeout 2 pactl list sink-inputs 2>/dev/null | awk -v clients=" $(tr '\n' ' ' <<<"$clients")" '
    /^Sink Input #/ { index_ = substr($3, 2) }
    /^\tClient: / { client = $2 }
    # The format line ends in the channels and the rate: "2ch 44100Hz".
    / [0-9]+ch [0-9]+Hz$/ {
      rate = $NF; sub(/Hz$/, "", rate)
      if (index(clients, " " client " ")) { print index_, rate; exit }
    }'
}
game_stream_on_server() { [[ -n $(game_stream) ]]; }

# --- The sink's monitor --------------------------------------------------------

RECORDING_PID=

# record_monitor NAME: records the null sink's monitor into NAME.raw, signed
# 16-bit stereo at the rate of the game's stream, so that a click played
# unconverted lasts its 2,205 frames there too.
record_monitor() {
  RECORDING=$SCRATCH/${1// /_}.raw
  local stream rate
  stream=$(game_stream)
  rate=${stream#* }
  [[ -n $rate ]] || fail "the game has no stream on the sound server"
  STREAM_RATE=$rate
  parecord --raw --format=s16le --channels=2 --rate="$rate" --latency-msec=500 -d "$SOUND_SINK.monitor" \
    --client-name=velkari-test-recorder >"$RECORDING" 2>>"$SCRATCH/parecord.log" &
  RECORDING_PID=$!
  wait_for "the recording to run" recording_runs
}

recording_runs() {
  timeout 2 pactl list source-outputs 2>/dev/null | grep -q 'application.name = "velkari-test-recorder"' &&
    [[ -s $RECORDING ]]
}

stop_recording() {
  [[ -n $RECORDING_PID ]] || return 0
  kill "$RECORDING_PID" 2>/dev/null
  wait "$RECORDING_PID" 2>/dev/null
  RECORDING_PID=
}

# Recorded through the server, a click is resampled and mixed in floating
# point on its way to the monitor: its edges blur by a few frames and the
# silence around it holds specks of a step or two. A sample counts as sound
# above SPECK.
SPECK=8
CLICK_SLACK=40

# recorded_click_shapes FILE: one line per separate sound in FILE, its
# length in frames and its loudest sample (as audio_burst_shapes).
recorded_click_shapes() {
  od -An -v -td2 -w2 "$1" | awk -v speck="$SPECK" '
    function close_burst() { if (n) print int(last / 2) - int(first / 2) + 1, peak }
    { i = NR - 1; a = $1 < 0 ? -$1 : $1 }
    a > speck {
      if (!n || i - last > 8000) { close_burst(); n++; first = i; peak = 0 }
      last = i
      if (a > peak) peak = a
    }
    END { close_burst() }'
}

recorded_sounds() { recorded_click_shapes "$RECORDING" | wc -l; }

# recording_has_clicks COUNT: COUNT sounds recorded, the last one whole: the
# recording already runs on in silence past it.
recording_has_clicks() {
  (($(recorded_sounds) >= $1)) || return 1
  od -An -v -td2 -w2 "$RECORDING" | awk -v speck="$SPECK" '
    { a = $1 < 0 ? -$1 : $1 } a > speck { last = NR } END { exit !(last && NR - last > 8000) }'
}

# recorded_clicks_whole: every sound recorded lasts the click's 2,205 frames
# at the stream's rate; says which does not.
recorded_clicks_whole() {
  local frames n=0
  while read -r frames _; do
    [[ -n $frames ]] || continue
    n=$((n + 1))
    ((frames >= CLICK_FRAMES - CLICK_SLACK && frames <= CLICK_FRAMES + CLICK_SLACK)) ||
      { echo "sound $n lasts $frames frames at $STREAM_RATE Hz, not the click's $CLICK_FRAMES"; return 1; }
  done <<<"$(recorded_click_shapes "$RECORDING")"
}

# Keys that walk the gap round a two-by-three block of cells, so that each
# one slides a tile and the board comes back solved only after 30 (the
# most the script presses is 20).
WALK=(Right Right Down Left Left Up)
WALKED=0
next_walk_key() { WALK_KEY=${WALK[WALKED % ${#WALK[@]}]}; WALKED=$((WALKED + 1)); }

# two_slides_heard WHAT: two slides, each heard as one whole click on the
# sink's monitor. The output runs a period (23 ms) ahead of the server, and
# on a busy machine the server now and then finds it late and skips or pads
# a stretch: such a recording is taken again, up to five times.
two_slides_heard() {
  local what=$1 attempt flaw
  for attempt in 1 2 3 4 5; do
    record_monitor "$what-$attempt"
    next_walk_key
    game_key "$WALK_KEY"
    wait_for "$what: the first click on the monitor" recording_has_clicks 1
    next_walk_key
    game_key "$WALK_KEY"
    wait_for "$what: the second click on the monitor" recording_has_clicks 2
    stop_recording
    (($(recorded_sounds) == 2)) || fail "$what: the sink's monitor holds $(recorded_sounds) sounds, not 2"
    flaw=$(recorded_clicks_whole) && return 0
    note "$what: $flaw; once more"
  done
  fail "$what: $flaw"
}

# --- What the game costs ------------------------------------------------------

# ticks_of STAT_FILE: the CPU time in a /proc stat file, in clock ticks.
ticks_of() {
  local fields
  read -ra fields <<<"$(sed 's/^.*) //' "$1")"
  echo $((fields[11] + fields[12]))
}

# beside_main_loop_ticks: the CPU time of the game's threads other than its
# main one, those gone included, in clock ticks. The main loop sets no frame
# limit and takes whatever a busy machine leaves it; the sound's threads are
# the ones a lost server can set spinning.
beside_main_loop_ticks() {
  echo $(($(ticks_of "/proc/$GAME_PID/stat") - $(ticks_of "/proc/$GAME_PID/task/$GAME_PID/stat")))
}

# cpu_percent SECONDS: the CPU of the game's threads beside its main loop
# over the next SECONDS, in per cent of a core.
cpu_percent() {
  local ticks=$(($(beside_main_loop_ticks))) start=${EPOCHREALTIME/./}
  sleep "$1"
  local used=$(($(beside_main_loop_ticks) - ticks)) took=$((${EPOCHREALTIME/./} - start))
  echo $((used * 100 * 1000000 / ($(getconf CLK_TCK) * took)))
}

# resident_mib: the game's resident memory in MiB.
resident_mib() { awk '/^VmRSS:/ { print int($2 / 1024) }' "/proc/$GAME_PID/status"; }

# --- PipeWire's ALSA plugin ----------------------------------------------------

# use_pipewire_alsa_plugin CACHE: PipeWire's ALSA plugin from the
# pipewire-alsa package, fetched once into CACHE with the machine's own apt
# sources and unpacked into the test's folder, never installed: installed, it
# would make PipeWire the whole machine's ALSA default. ALSA_HOME holds the
# .asoundrc that makes it the game's default ALSA device.
use_pipewire_alsa_plugin() {
  local cache=$1 deb
  mkdir -p "$cache"
  deb=$(find "$cache" -maxdepth 1 -name 'pipewire-alsa_*.deb' | head -n 1)
  if [[ -z $deb ]]; then
    (cd "$cache" && apt-get download pipewire-alsa >"$SCRATCH/apt-download.log" 2>&1) ||
      fail "apt-get download pipewire-alsa: $(tail -n 3 "$SCRATCH/apt-download.log")"
    deb=$(find "$cache" -maxdepth 1 -name 'pipewire-alsa_*.deb' | head -n 1)
  fi
  local unpacked=$SOUND_DIR/pipewire-alsa
  dpkg-deb -x "$deb" "$unpacked"
  local modules
  modules=$(dirname "$(find "$unpacked" -name libasound_module_pcm_pipewire.so | head -n 1)")
  [[ -f $modules/libasound_module_ctl_pipewire.so ]] || fail "no ALSA plugin in $deb"
  ALSA_HOME=$SOUND_DIR/home
  mkdir -p "$ALSA_HOME"
  # The package's own definitions, with the plugin found in the test's folder.
  {
    echo "pcm_type.pipewire { lib \"$modules/libasound_module_pcm_pipewire.so\" }"
    echo "ctl_type.pipewire { lib \"$modules/libasound_module_ctl_pipewire.so\" }"
    echo "<$(find "$unpacked" -name 50-pipewire.conf -type f | head -n 1)>"
    echo "<$(find "$unpacked" -name 99-pipewire-default.conf -type f | head -n 1)>"
  } >"$ALSA_HOME/.asoundrc"
}
