#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice:
#   build/      the normal build (gcc, RelWithDebInfo), every test;
#   build-san/  clang with AddressSanitizer + UndefinedBehaviorSanitizer and
#               the fuzzer's coverage, every test again, then every fuzz
#               target (fuzz/) for a short, fixed time; a finding fails the run.
# Tests that need a display run under Xvfb when there is none.
#   ZEMTI_SKIP_SANITIZERS=1  skips the second build's tests
#   ZEMTI_SKIP_FUZZ=1        skips the fuzz targets
#   ZEMTI_FUZZ_SECONDS=N     seconds for each fuzz target (default 10)
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
# Every program the tests and this script run (scripts/test-programs.txt):
# one missing stops the run here, named, before anything is built.
./scripts/check-programs.sh

jobs=$(nproc)
export SDL_AUDIODRIVER=dummy
export ZEMTI_MSGBOX_POLICY="${ZEMTI_MSGBOX_POLICY:-safe}"

# Twice as many tests as cores at once: the end-to-end tests mostly wait
# (for the splash's seconds, for their X servers) rather than compute.
run_tests() {
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$1" --output-on-failure -j $((jobs * 2))
  else
    ctest --test-dir "$1" --output-on-failure -j $((jobs * 2))
  fi
}

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build -j "$jobs"
run_tests build

skip_san="${ZEMTI_SKIP_SANITIZERS:-${ZEMTI_SKIP_ASAN:-0}}"
skip_fuzz="${ZEMTI_SKIP_FUZZ:-0}"
if [ "$skip_san" = "1" ] && [ "$skip_fuzz" = "1" ]; then exit 0; fi

# One sanitizer build serves the tests and the fuzz targets: optimised a
# little (-O1) so that both run at a useful speed, line tables (-g1) for the
# reports.
cmake -S . -B build-san -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DZEMTI_SANITIZE=ON -DZEMTI_FUZZ=ON -DZEMTI_BUILD_BENCH=OFF > /dev/null
if [ "$skip_san" != "1" ]; then
  cmake --build build-san -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt" \
    run_tests build-san
fi
if [ "$skip_fuzz" != "1" ]; then
  cmake --build build-san -j "$jobs" --target fuzz
  ./fuzz/run-fuzzers.sh build-san "${ZEMTI_FUZZ_SECONDS:-10}" "$jobs"
fi
