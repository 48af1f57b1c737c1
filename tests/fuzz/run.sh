#!/bin/sh
# Builds the fuzz targets with clang in a build directory of its own and runs
# each from its committed seeds for a bounded time.
#   FUZZ_SECONDS    how long each target fuzzes (default 30)
#   FUZZ_BUILD_DIR  where to build (default build/fuzz in the source tree)
set -eu
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${FUZZ_BUILD_DIR:-$src/build/fuzz}
seconds=${FUZZ_SECONDS:-30}
targets="save_record_fuzz save_file_fuzz shuffle_answer_fuzz moves_fuzz"

cmake -S "$src" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DVELKARI_FUZZ=ON \
  -DVELKARI_WERROR=ON -DVELKARI_FUZZ_SECONDS="$seconds" >/dev/null
for target in $targets; do
  cmake --build "$build" --target "$target" -j2
done
cd "$build"
# Two at a time: each fuzzer keeps one core busy.
ctest -R '_fuzz(_corpus)?$' -j2 --output-on-failure
