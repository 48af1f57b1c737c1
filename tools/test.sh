#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs
# every test: rules, in-process, end-to-end under Xvfb and the compositors,
# one session under valgrind; then the whole suite again built with the
# sanitizers; then the fuzzers, each for a bounded time. On Debian 12 it then
# does all of that again on a bare Debian 13 root (tools/debian13_root.sh;
# VELKARI_DEBIAN13=skip leaves it out). Each stage prints one header and one
# result line; the run ends with a summary of every stage and each failing
# test with the folder its script kept. apt's lines go to build/apt.log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
results=$root/build/results

say() { echo "velkari: $*"; }

# The fuzzers' own times, as their CMake file sets them: the board's moves
# take two turns.
fuzz_seconds=${FUZZ_SECONDS:-30}

# step WHAT COMMAND...: one step of a stage, unless a step before it failed;
# then it says that it is left out.
stage_failed=0
step() {
  local what=$1
  shift
  if ((stage_failed)); then
    say "left out after the failure above: $what"
    return 0
  fi
  say "$what"
  if ! "$@"; then
    stage_failed=1
    say "failed: $what"
  fi
}

# run_tests DIR: ctest in DIR; its output is kept beside the results, for the
# summary's failing tests and counts.
run_tests() {
  local dir=$1 jobs=$2 name
  name=$(basename "$dir")
  (cd "$dir" && ctest --output-on-failure -j"$jobs") 2>&1 | tee "$results/ctest-$name.log"
  return "${PIPESTATUS[0]}"
}

# failing_tests DIR: "name (its kept folder)" for each test that failed in
# DIR's last ctest run; the folder as a path from the checkout.
failing_tests() {
  local dir=$1
  awk '
    /^[0-9]+\/[0-9]+ Test: / { test = $3 }
    /The scratch directory is kept for a look: / { sub(/.*kept for a look: /, ""); kept[test] = $0 }
    END { for (t in kept) print t "\t" kept[t] }' "$dir/Testing/Temporary/LastTest.log" 2>/dev/null >"$results/kept.tsv" || true
  local n test folder
  [[ -f $dir/Testing/Temporary/LastTestsFailed.log ]] || return 0
  while IFS=: read -r n test; do
    [[ -n $test ]] || continue
    folder=$(awk -F '\t' -v t="$test" '$1 == t { print $2 }' "$results/kept.tsv")
    [[ -z $folder ]] || folder=" (kept: $folder)"
    echo "$(basename "$dir"): $test$folder"
  done <"$dir/Testing/Temporary/LastTestsFailed.log"
}

# suite: the stage's steps, on this machine; writes its failing tests and its
# counts to the results folder.
suite() {
  mkdir -p "$results"
  rm -f "$results"/*.log "$results/failed.txt" "$results/counts.txt"
  # nproc may count the host's cores rather than this machine's share; past
  # four jobs the display tests only crowd each other out.
  local jobs
  jobs=$(nproc)
  ((jobs <= 4)) || jobs=4
  VELKARI_APT_LOG=$root/build/apt.log step "installing what the tests need (apt's lines: ${VELKARI_ROOT_SEEN_AS:-}$root/build/apt.log)" \
    bash "$root/tools/install_deps.sh" test
  step "configuring build/test (warnings as errors)" \
    cmake -S "$root" -B "$root/build/test" -DVELKARI_WERROR=ON -DCMAKE_MESSAGE_LOG_LEVEL=WARNING
  step "building in build/test" cmake --build "$root/build/test" -j"$jobs"
  step "running the tests in build/test" run_tests "$root/build/test" "$jobs"
  step "configuring build/sanitize (the sanitizers, warnings as errors)" \
    cmake -S "$root" -B "$root/build/sanitize" -DVELKARI_WERROR=ON -DVELKARI_SANITIZE=ON -DCMAKE_MESSAGE_LOG_LEVEL=WARNING
  step "building in build/sanitize" cmake --build "$root/build/sanitize" -j"$jobs"
  step "running the tests in build/sanitize" run_tests "$root/build/sanitize" "$jobs"
  step "fuzzing each target from its seeds ($fuzz_seconds s each, the board's moves $((fuzz_seconds * 2)) s)" \
    bash "$root/tests/fuzz/run.sh"
  local dir
  for dir in "$root/build/test" "$root/build/sanitize"; do
    [[ -f $results/ctest-$(basename "$dir").log ]] || continue
    failing_tests "$dir" >>"$results/failed.txt"
    grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$results/ctest-$(basename "$dir").log" |
      sed "s|^|$(basename "$dir"): |" >>"$results/counts.txt" || true
  done
  return "$stage_failed"
}

# Inside the Debian 13 root the run is one stage of the run outside it, which
# prints its header, its result and the summary.
if [[ -n ${VELKARI_STAGE:-} ]]; then
  suite
  exit
fi

release=$(. /etc/os-release && echo "${VERSION_ID:-unknown}")
stages=() times=() outcomes=() failures=()

# stage NAME RESULTS WHERE COMMAND...: one stage: its header, its result line,
# and what the summary needs, read from RESULTS (its results folder).
stage() {
  local name=$1 stage_results=$2 where=$3 start=$SECONDS status=0
  shift 3
  say "stage $name: the whole test command, $where"
  "$@" || status=$?
  local took=$((SECONDS - start)) outcome=passed
  ((status == 0)) || outcome="failed (status $status)"
  took=$(printf '%dm%02ds' $((took / 60)) $((took % 60)))
  say "stage $name: $outcome in $took"
  stages+=("$name") times+=("$took") outcomes+=("$outcome")
  local counts="" failed=""
  [[ ! -f $stage_results/counts.txt ]] || counts=$(cat "$stage_results/counts.txt")
  [[ ! -f $stage_results/failed.txt ]] || failed=$(cat "$stage_results/failed.txt")
  failures+=("$(printf '%s\n%s' "$counts" "$failed" | sed "/^\$/d; s|$root/||g; s/^/    /")")
}

run_here() { suite; }
stage "debian-$release" "$results" "on this machine (Debian $release)" run_here
if [[ $release == 12 && ${VELKARI_DEBIAN13:-} != skip ]]; then
  as_root=()
  [[ $(id -u) -eq 0 ]] || as_root=(sudo)
  stage debian-13 "$root/build/debian-13/root/velkari/build/results" \
    "again in a bare Debian 13 root (build/debian-13/root)" "${as_root[@]}" bash "$root/tools/debian13_root.sh"
fi

say "summary"
failed=0 tests=0 tests_failed=0
for i in "${!stages[@]}"; do
  echo "  stage ${stages[i]}: ${outcomes[i]} in ${times[i]}"
  [[ -z ${failures[i]} ]] || echo "${failures[i]}"
  [[ ${outcomes[i]} == passed ]] || failed=$((failed + 1))
done
# Every ctest run of every stage, added up.
while read -r n f; do
  tests=$((tests + n))
  tests_failed=$((tests_failed + f))
done < <(printf '%s\n' "${failures[@]}" |
  sed -n -E 's/.*: [0-9]+% tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\2 \1/p')
echo "velkari: $((${#stages[@]} - failed)) of ${#stages[@]} stages passed"
echo "tests: $((tests - tests_failed)) passed, $tests_failed failed"
((failed == 0))
