#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs
# every test: rules, in-process, end-to-end under Xvfb and one session under
# valgrind; then the whole suite again built with the sanitizers; then the
# fuzzers, each for a bounded time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install_deps.sh" test
# nproc may count the host's cores rather than this machine's share; past
# four jobs the display tests only crowd each other out.
jobs=$(nproc)
((jobs <= 4)) || jobs=4
cmake -S "$root" -B "$root/build/test" -DVELKARI_WERROR=ON >/dev/null
cmake --build "$root/build/test" -j"$jobs"
(cd "$root/build/test" && ctest --output-on-failure -j"$jobs")
cmake -S "$root" -B "$root/build/sanitize" -DVELKARI_WERROR=ON -DVELKARI_SANITIZE=ON >/dev/null
cmake --build "$root/build/sanitize" -j"$jobs"
(cd "$root/build/sanitize" && ctest --output-on-failure -j"$jobs")
bash "$root/tests/fuzz/run.sh"
