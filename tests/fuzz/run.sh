#!/bin/sh
# Builds the save record fuzzer with clang in a build directory of its own and
# runs it from the committed seeds for a bounded time.
#   FUZZ_SECONDS    how long to fuzz (default 60)
#   FUZZ_BUILD_DIR  where to build (default build/fuzz in the source tree)
set -eu
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${FUZZ_BUILD_DIR:-$src/build/fuzz}
seconds=${FUZZ_SECONDS:-60}

cmake -S "$src" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DVELKARI_FUZZ=ON \
  -DVELKARI_WERROR=ON -DVELKARI_FUZZ_SECONDS="$seconds"
cmake --build "$build" --target save_record_fuzz -j4
cd "$build"
ctest -R '^save_record_fuzz' --output-on-failure
