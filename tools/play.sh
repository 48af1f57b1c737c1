#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it from data/, where its
# images are and where its save file lands. Each step says what it does, so a
# first run's long minutes show that they are moving.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/play

bash "$root/tools/install_deps.sh" game

echo "velkari: configuring the build in ${build#"$root"/}"
log=$(mktemp)
if ! cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELKARI_TESTS=OFF >"$log" 2>&1; then
  cat "$log" >&2
  rm -f "$log"
  echo "play: cmake could not configure the build in $build" >&2
  exit 1
fi
rm -f "$log"

echo "velkari: building the game in ${build#"$root"/}"
cmake --build "$build" -j"$(nproc)" --target velkari

echo "velkari: starting the game in data/, where its save lands"
cd "$root/data"
exec "$build/velkari"
