#!/usr/bin/env bash
# Builds the game and its benchmarks in release mode, runs every figure and
# prints one table: each figure beside its floor or goal from the same run. A
# figure that cannot be taken reads "not measured", with the reason, and the
# run goes on to the others; the status is then 1.
#   bench/run.sh [BUILD_DIR]     (default: $TMPDIR/velkari-bench)
#   BENCH_ROUNDS=N               launches of each kind (default 25)
# Needs Xvfb for the figures of the real window and the whole process, and
# the peer puzzle, sgt-puzzles' fifteen; for the click's onset, PipeWire's
# servers and gnome-taquin.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-${TMPDIR:-/tmp}/velkari-bench}
rounds=${BENCH_ROUNDS:-25}

bash "$root/tools/install_deps.sh" bench

mkdir -p "$build"
log="$build/bench-log.txt"
rows="$build/bench-rows.tsv"
: >"$log"
: >"$rows"

echo "Building (release) in $build ..." >&2
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELKARI_BENCH=ON -DVELKARI_TESTS=OFF \
             -DVELKARI_WERROR=ON &&
       cmake --build "$build" -j2 --target velkari velkari_bench velkari_bare_window velkari_probe \
         velkari_click_onset; } \
     >>"$log" 2>&1; then
  tail -n 30 "$log" >&2
  echo "bench/run.sh: the build failed; the whole log is in $log" >&2
  exit 1
fi
bench="$build/bench/velkari_bench"
peer=$(PATH=$PATH:/usr/games command -v sgt-fifteen) ||
  { echo "bench/run.sh: sgt-fifteen, the peer puzzle, is not installed (Debian: sgt-puzzles)" >&2; exit 1; }

xvfb_pid=
scaled_xvfb_pid=
weston_pid=
display_file=$(mktemp)
scaled_display_file=$(mktemp)
weston_runtime=$(mktemp -d)
cleanup() {
  # Weston and the helpers it starts have a process group of their own.
  if [[ -n "$weston_pid" ]]; then kill -- "-$weston_pid" 2>/dev/null || true; wait "$weston_pid" 2>/dev/null || true; fi
  local pid
  for pid in "$scaled_xvfb_pid" "$xvfb_pid"; do
    if [[ -n "$pid" ]]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  done
  rm -rf "$display_file" "$scaled_display_file" "$weston_runtime"
}
trap cleanup EXIT

missed=0
# not_measured WHAT WHY: a row for figures that could not be taken.
not_measured() {
  printf '%s\tnot measured\t—\t—\t—\t%s\n' "$1" "$2" >>"$rows"
  missed=1
}

step() {  # step NAME COMMAND...: appends the rows it prints, or says why not
  echo "  $1" >&2
  local from
  from=$(wc -l <"$log")
  if ! "${@:2}" >>"$rows" 2>>"$log"; then
    tail -n +$((from + 1)) "$log" | tail -n 20 >&2
    echo "bench/run.sh: '$1' failed; going on with the others (the whole log is in $log)" >&2
    not_measured "$1" "failed: $(tail -n +$((from + 1)) "$log" | grep -v '^ *$' | tail -n 1)"
  fi
}

# The host's load, as the kernel counts it, before and after measuring.
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
echo "Measuring ..." >&2
step "frame and slide, dummy drivers" "$bench"

# An X server of our own on a free display.
Xvfb -displayfd 3 -screen 0 640x600x24 -nolisten tcp 3>"$display_file" 2>>"$log" &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$display_file" ]] && break; sleep 0.1; done
x11_steps=("start-up and idle loop, in-process under Xvfb"
           "whole processes under Xvfb, $rounds rounds: bare window; game, its slide and first box; peer")
if [[ -s "$display_file" ]]; then
  DISPLAY=":$(head -n 1 "$display_file")"
  export DISPLAY SDL_AUDIODRIVER=dummy
  unset SDL_VIDEODRIVER GDK_GL
  step "${x11_steps[0]}" env SERVER_PID="$xvfb_pid" "$bench" --x11
  step "${x11_steps[1]}" "$build/bench/velkari_probe" "$build/velkari" "$build/bench/velkari_bare_window" \
    "$peer" "$root/data" "$rounds"
else
  echo "bench/run.sh: Xvfb did not start, so nothing is measured on a window; see $log" >&2
  for name in "${x11_steps[@]}"; do not_measured "$name" "Xvfb did not start"; done
fi
# On a display and a sound server of its own.
step "key to the click's onset on PipeWire, beside gnome-taquin" \
  bash "$root/bench/click_onset.sh" "$build/velkari" "$root/data" "$build/bench/velkari_click_onset" 10

# The desktop at 200 %: on X11 by GDK_SCALE, and on Weston at --scale=2 as a
# Wayland client, each in an X server with room for the window at 800 x 1000.
scaled_steps=("scene, slide and idle loop at 2 ×, Xvfb with GDK_SCALE=2"
              "scene, slide and idle loop at 2 ×, Weston at --scale=2 nested in Xvfb")
Xvfb -displayfd 3 -screen 0 1280x1280x24 -nolisten tcp 3>"$scaled_display_file" 2>>"$log" &
scaled_xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$scaled_display_file" ]] && break; sleep 0.1; done
if [[ -s "$scaled_display_file" ]]; then
  scaled_display=":$(head -n 1 "$scaled_display_file")"
  step "${scaled_steps[0]}" env DISPLAY="$scaled_display" GDK_SCALE=2 SERVER_PID="$scaled_xvfb_pid" \
    "$bench" --scaled "Xvfb window"
  printf '%s\n' '[core]' 'idle-time=0' '[shell]' 'panel-position=none' 'locking=false' 'animation=none' \
    'startup-animation=none' >"$weston_runtime/weston.ini"
  DISPLAY="$scaled_display" XDG_RUNTIME_DIR="$weston_runtime" setsid weston --backend=x11-backend.so \
    --socket=velkari-bench --width=600 --height=600 --scale=2 --use-pixman \
    --config="$weston_runtime/weston.ini" >>"$log" 2>&1 &
  weston_pid=$!
  for _ in $(seq 100); do [[ -S "$weston_runtime/velkari-bench" ]] && break; sleep 0.1; done
  if [[ -S "$weston_runtime/velkari-bench" ]]; then
    step "${scaled_steps[1]}" env -u DISPLAY XDG_RUNTIME_DIR="$weston_runtime" WAYLAND_DISPLAY=velkari-bench \
      SERVER_PID="$weston_pid" "$bench" --scaled "Weston, Wayland"
  else
    not_measured "${scaled_steps[1]}" "Weston did not start"
  fi
else
  for name in "${scaled_steps[@]}"; do not_measured "$name" "Xvfb did not start"; done
fi

echo
echo "Velkari benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores online" \
     "($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')), locale ${LC_ALL:-${LANG:-C}};" \
     "load average (1, 5, 15 min) $load_before before measuring, $(cut -d' ' -f1-3 /proc/loadavg) after"
echo
"$bench" --print-table "$rows"
exit "$missed"
