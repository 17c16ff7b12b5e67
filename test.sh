#!/usr/bin/env bash
# Installs what is missing, builds twice and runs every test once:
#   build/      the normal build (gcc, RelWithDebInfo): the tests that start
#               the built game as a player does (end to end, kill at any
#               moment), on the game as it is shipped;
#   build-san/  clang with AddressSanitizer + UndefinedBehaviorSanitizer and
#               the fuzzer's coverage: every other test (unit, in-process,
#               pixel, the random player, the headless adventure course),
#               each test program in a few shards
#               of one process each, then every fuzz target (fuzz/) for a
#               short, fixed time; a finding fails the run.
# Tests that need a display run under Xvfb when there is none.
#   ZEMTI_SKIP_SANITIZERS=1  no sanitizer build: every test runs in build/
#   ZEMTI_SKIP_FUZZ=1        skips the fuzz targets
#   ZEMTI_FUZZ_SECONDS=N     seconds for each fuzz target (default 10)
#   ZEMTI_KILL_ROUNDS=N      kills of the kill test (default here 20; 100 when
#                            the test is run by itself)
#   ZEMTI_SOAK_FRAMES=N      frames of the random player (default here 2000)
#   ZEMTI_KEEP_SCREENSHOTS=D where the end-to-end tests keep their stages'
#                            screenshots (default here build/screenshots)
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
# Every program the tests and this script run (scripts/test-programs.txt):
# one missing stops the run here, named, before anything is built.
./scripts/check-programs.sh
# Without a display, the whole run gets one Xvfb: the tests that need a
# display share it, whichever of them run at the same time.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

jobs=$(nproc)
export SDL_AUDIODRIVER=dummy
export ZEMTI_MSGBOX_POLICY="${ZEMTI_MSGBOX_POLICY:-safe}"

# run_tests <build folder> <tests at once> <ctest arguments...>
run_tests() {
  local dir="$1" parallel="$2"
  shift 2
  ctest --test-dir "$dir" --output-on-failure -j "$parallel" "$@"
}

# The unit tests twice as many at once as there are cores (many wait on
# files and threads); the tests that start the game one per core: each
# drives a whole game (many in developer mode with its tool windows), and
# their waits are for the game's own clock, which falls behind real time
# when the machine is overloaded.
games='EndToEnd|KillAtAnyMoment'
export ZEMTI_KILL_ROUNDS="${ZEMTI_KILL_ROUNDS:-20}"
export ZEMTI_SOAK_FRAMES="${ZEMTI_SOAK_FRAMES:-2000}"

skip_san="${ZEMTI_SKIP_SANITIZERS:-${ZEMTI_SKIP_ASAN:-0}}"
skip_fuzz="${ZEMTI_SKIP_FUZZ:-0}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
if [ "$skip_san" = "1" ]; then
  cmake --build build -j "$jobs"
  run_tests build $((jobs * 2)) -E "$games"
else
  # Only the game and the programs holding the tests that run here.
  cmake --build build -j "$jobs" --target zemti game_tests
fi
# The game and every program of ours it starts (the asset cooker) are there.
./scripts/check-built-programs.sh build
# The kill test first: each of its lanes starts the game again and again,
# which would slow the end-to-end tests beside it.
run_tests build "$jobs" -R KillAtAnyMoment
# The screenshots the end-to-end tests take of each stage are kept in
# build/screenshots/.
if [ -z "${ZEMTI_KEEP_SCREENSHOTS:-}" ]; then
  rm -rf build/screenshots
  export ZEMTI_KEEP_SCREENSHOTS="$PWD/build/screenshots"
fi
# The whole adventure by mouse, by far the longest test, holds a core of its
# own from here to the end: the other end-to-end tests (the walkthrough's
# parts, the longest of them, first), then the sanitizer build with its
# tests and the fuzz targets run beside it. A failure anywhere fails the
# run once everything has run; the adventure's report comes last.
failed=0
longest='WholeAdventureEndToEnd.ANewPlayerTravelsTheWholeAdventure'
ctest --test-dir build --output-on-failure -R "$longest" > build/whole-adventure.log 2>&1 &
longest_pid=$!
trap 'kill "$longest_pid" 2> /dev/null || true' EXIT
finish() {
  echo "The whole adventure by mouse:"
  wait "$longest_pid" || failed=1
  trap - EXIT
  cat build/whole-adventure.log
  exit "$failed"
}
run_tests build $((jobs > 1 ? jobs - 1 : 1)) -R EndToEnd -E "$longest" || failed=1
if [ "$skip_san" = "1" ] && [ "$skip_fuzz" = "1" ]; then finish; fi

# One sanitizer build serves the tests and the fuzz targets: optimised a
# little (-O1) so that both run at a useful speed, line tables (-g1) for the
# reports.
cmake -S . -B build-san -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DZEMTI_SANITIZE=ON -DZEMTI_FUZZ=ON -DZEMTI_BUILD_BENCH=OFF -DZEMTI_TESTS_BY_PROGRAM=ON > /dev/null
if [ "$skip_san" != "1" ]; then
  cmake --build build-san -j "$jobs"
  ./scripts/check-built-programs.sh build-san
  # intercept_tls_get_addr=0: this compiler's runtime takes a dynamic TLS
  # block that happens to start 16 bytes into a page for an old-style block
  # with a header, reads the two words before it as a range, and the leak
  # checker then dies scanning that range at exit ("Tracer caught signal
  # 11") in whichever run the heap happens to line up. The blocks are heap
  # blocks reachable from the thread's vector, so nothing is missed.
  # Every test but those that start the built game runs once, here, where
  # the sanitizers watch it. Those ran above in the normal build only: a
  # second run under the sanitizers would double the longest part of the
  # test command; the random player and the adventure course (both
  # in-process) play the whole game here.
  ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt" \
    run_tests build-san $((jobs * 2)) -E "$games" || failed=1
fi
if [ "$skip_fuzz" != "1" ]; then
  cmake --build build-san -j "$jobs" --target fuzz
  ./fuzz/run-fuzzers.sh build-san "${ZEMTI_FUZZ_SECONDS:-10}" "$jobs" || failed=1
fi
finish
