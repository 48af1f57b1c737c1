# shellcheck shell=bash
# The installed launcher as a menu starts it, shared by the launcher's tests.
# Source after ../e2e/lib.sh and e2e_init.

# install_for_launcher BUILD_DIR BINDIR PREFIX: installs the build under
# PREFIX and sets `launcher` to the launcher there.
install_for_launcher() {
  local build=$1 bindir=$2 prefix=$3
  cmake --install "$build" --prefix "$prefix" >"$SCRATCH/install.log" ||
    { cat "$SCRATCH/install.log" >&2; fail "cmake --install failed"; }
  launcher=$prefix/$bindir/velkari
  mkdir -m 700 "$SOCKETS/runtime"
  # The sanitizer build's settings, when the test runs in it, pass the clean
  # environment like a session's own variables.
  launcher_checks=()
  local var
  for var in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
    if [[ -n ${!var:-} ]]; then launcher_checks+=("$var=${!var}"); fi
  done
}

# start_launcher VAR=value...: the launcher with only a session's variables
# and those given, from launch_from (/ unless set).
start_launcher() {
  (cd "${launch_from:-/}" && exec env -i PATH="$PATH" DISPLAY="$DISPLAY" LC_ALL=C.UTF-8 \
    XDG_RUNTIME_DIR="$SOCKETS/runtime" SDL_AUDIODRIVER=dummy \
    ${launcher_checks[@]+"${launcher_checks[@]}"} "$@" \
    "$launcher" >"$SCRATCH/stdout.txt" 2>"$SCRATCH/stderr.txt") &
  GAME_PID=$!
}
