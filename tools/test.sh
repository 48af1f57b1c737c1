#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs
# every test: rules, in-process, end-to-end under Xvfb and Weston and one
# session under valgrind; then the whole suite again built with the
# sanitizers; then the fuzzers, each for a bounded time. On Debian 12 it then
# does all of that again on a bare Debian 13 root (tools/debian13_root.sh;
# VELKARI_DEBIAN13=skip leaves it out). Each stage prints its time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

say() { echo "velkari: $*"; }

suite() {
  bash "$root/tools/install_deps.sh" test
  # nproc may count the host's cores rather than this machine's share; past
  # four jobs the display tests only crowd each other out.
  local jobs
  jobs=$(nproc)
  ((jobs <= 4)) || jobs=4
  say "configuring build/test (warnings as errors)"
  cmake -S "$root" -B "$root/build/test" -DVELKARI_WERROR=ON >/dev/null
  say "building in build/test"
  cmake --build "$root/build/test" -j"$jobs"
  say "running the tests in build/test"
  (cd "$root/build/test" && ctest --output-on-failure -j"$jobs")
  say "configuring build/sanitize (the sanitizers, warnings as errors)"
  cmake -S "$root" -B "$root/build/sanitize" -DVELKARI_WERROR=ON -DVELKARI_SANITIZE=ON >/dev/null
  say "building in build/sanitize"
  cmake --build "$root/build/sanitize" -j"$jobs"
  say "running the tests in build/sanitize"
  (cd "$root/build/sanitize" && ctest --output-on-failure -j"$jobs")
  say "fuzzing each target from its seeds (${FUZZ_SECONDS:-30} s each)"
  bash "$root/tests/fuzz/run.sh"
}

# timed NAME COMMAND...: runs the stage until its first failure, then prints
# its time, pass or fail. A failed stage does not stop the next one; it fails
# the run.
failed=0
timed() {
  local name=$1 start=$SECONDS status
  shift
  set +e
  (
    set -e
    "$@"
  )
  status=$?
  set -e
  local took=$((SECONDS - start))
  printf 'stage %s: %dm%02ds%s\n' "$name" $((took / 60)) $((took % 60)) \
    "$( ((status == 0)) || echo " (failed, status $status)")"
  ((status == 0)) || failed=1
}

release=$(. /etc/os-release && echo "${VERSION_ID:-unknown}")
say "stage debian-$release: the whole suite on this machine"
timed "debian-$release" suite
if [[ $release == 12 && ${VELKARI_DEBIAN13:-} != skip ]]; then
  as_root=()
  [[ $(id -u) -eq 0 ]] || as_root=(sudo)
  say "stage debian-13: the whole suite again in a bare Debian 13 root"
  timed debian-13 "${as_root[@]}" bash "$root/tools/debian13_root.sh"
fi
exit "$failed"
