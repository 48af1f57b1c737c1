#!/usr/bin/env bash
# Builds the game and its benchmarks in release mode, runs every figure and
# prints one table: each figure beside its floor or ideal from the same run.
#   bench/run.sh [BUILD_DIR]     (default: $TMPDIR/velkari-bench)
# Needs Xvfb for the figures of the real window and the whole process.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-${TMPDIR:-/tmp}/velkari-bench}
runs=5

bash "$root/tools/install_deps.sh" bench

mkdir -p "$build"
log="$build/bench-log.txt"
rows="$build/bench-rows.tsv"
memory_rows="$build/bench-memory-rows.tsv"
: >"$log"
: >"$rows"
: >"$memory_rows"

echo "Building (release) in $build ..." >&2
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELKARI_BENCH=ON -DVELKARI_TESTS=OFF \
             -DVELKARI_WERROR=ON &&
       cmake --build "$build" -j"$(nproc)" --target velkari velkari_bench velkari_probe; } >>"$log" 2>&1; then
  tail -n 30 "$log" >&2
  echo "bench/run.sh: the build failed; the whole log is in $log" >&2
  exit 1
fi
bench="$build/bench/velkari_bench"
probe="$build/bench/velkari_probe"

xvfb_pid=
display_file=$(mktemp)
cleanup() {
  if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -f "$display_file"
}
trap cleanup EXIT

step() {  # step NAME COMMAND...: appends the rows a mode prints
  echo "  $1" >&2
  if ! "${@:2}" >>"$rows" 2>>"$log"; then
    tail -n 20 "$log" >&2
    echo "bench/run.sh: '$1' failed; the whole log is in $log" >&2
    exit 1
  fi
}

echo "Measuring ..." >&2
step "in-process, dummy drivers" env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$bench"

# A server of our own on a free display, black root so that the probe sees
# the first frame arrive.
Xvfb -displayfd 3 -screen 0 640x600x24 -br -nolisten tcp 3>"$display_file" 2>>"$log" &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$display_file" ]] && break; sleep 0.1; done
[[ -s "$display_file" ]] || { echo "bench/run.sh: Xvfb did not start; see $log" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$display_file")"
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER

# The game asks SDL for a plain X shared-memory image behind its window
# surface; the rows name the surface they saw.
step "frame under Xvfb" "$bench" --x11
step "whole process" "$probe" "$build/velkari" "$root/data" "$runs" "$memory_rows"
step "start-up steps" "$bench" --start-up-steps
cat "$memory_rows" >>"$rows"

# nproc counts the cores the kernel offers; a CPU quota, where one is set
# here, says how much of them the process may use.
cpu_quota() {
  local max period
  if [[ -r /sys/fs/cgroup/cpu.max ]]; then
    read -r max period </sys/fs/cgroup/cpu.max
  elif [[ -r /sys/fs/cgroup/cpu/cpu.cfs_quota_us ]]; then
    max=$(cat /sys/fs/cgroup/cpu/cpu.cfs_quota_us)
    period=$(cat /sys/fs/cgroup/cpu/cpu.cfs_period_us)
  fi
  if [[ -n "${max:-}" && "$max" != max && "$max" != -1 ]]; then
    awk -v m="$max" -v p="$period" 'BEGIN { printf ", CPU quota %.1f cores", m / p }'
  else
    printf ', no CPU quota visible here'
  fi
}

echo
echo "Velkari benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores online$(cpu_quota)" \
     "($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'))"
echo
"$bench" --print-table "$rows"
