#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it from data/, where its
# images are and where its save file lands.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install_deps.sh" game
cmake -S "$root" -B "$root/build/play" -DCMAKE_BUILD_TYPE=Release -DVELKARI_TESTS=OFF >/dev/null
cmake --build "$root/build/play" -j"$(nproc)" --target velkari
cd "$root/data"
exec "$root/build/play/velkari"
