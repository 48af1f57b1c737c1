#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs
# every test: rules, in-process, end-to-end under Xvfb, and the fuzzer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install_deps.sh" test
cmake -S "$root" -B "$root/build/test" -DVELKARI_WERROR=ON >/dev/null
cmake --build "$root/build/test" -j"$(nproc)"
(cd "$root/build/test" && ctest --output-on-failure -j"$(nproc)")
if [[ -f "$root/tests/fuzz/run.sh" ]]; then bash "$root/tests/fuzz/run.sh"; fi
