#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs
# every test: rules, in-process, end-to-end under Xvfb and one session under
# valgrind; then the whole suite again built with the sanitizers; then the
# fuzzers, each for a bounded time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install_deps.sh" test
cmake -S "$root" -B "$root/build/test" -DVELKARI_WERROR=ON >/dev/null
cmake --build "$root/build/test" -j"$(nproc)"
(cd "$root/build/test" && ctest --output-on-failure -j"$(nproc)")
cmake -S "$root" -B "$root/build/sanitize" -DVELKARI_WERROR=ON -DVELKARI_SANITIZE=ON >/dev/null
cmake --build "$root/build/sanitize" -j"$(nproc)"
(cd "$root/build/sanitize" && ctest --output-on-failure -j"$(nproc)")
if [[ -f "$root/tests/fuzz/run.sh" ]]; then bash "$root/tests/fuzz/run.sh"; fi
