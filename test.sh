#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in the normal
# build (build/) and once under AddressSanitizer + UndefinedBehaviorSanitizer
# (build-asan/). Tests that need a display run under Xvfb when there is none.
# Then every fuzz target (fuzz/) is built with clang (build-fuzz/) and run
# for a short, fixed time; a finding fails the run.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh

jobs=$(nproc)
export SDL_AUDIODRIVER=dummy
export ZEMTI_MSGBOX_POLICY="${ZEMTI_MSGBOX_POLICY:-safe}"

build_and_test() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" > /dev/null
  cmake --build "$dir" -j "$jobs"
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$dir" --output-on-failure -j "$jobs"
  else
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
  fi
}

build_and_test build -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ "${ZEMTI_SKIP_ASAN:-0}" != "1" ]; then
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt" \
    build_and_test build-asan -DCMAKE_BUILD_TYPE=Debug -DZEMTI_SANITIZE=ON -DZEMTI_BUILD_BENCH=OFF
fi
if [ "${ZEMTI_SKIP_FUZZ:-0}" != "1" ]; then
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEMTI_SANITIZE=ON -DZEMTI_FUZZ=ON \
    -DZEMTI_BUILD_TESTS=OFF -DZEMTI_BUILD_BENCH=OFF > /dev/null
  cmake --build build-fuzz -j "$jobs" --target fuzz
  ./fuzz/run-fuzzers.sh build-fuzz "${ZEMTI_FUZZ_SECONDS:-20}" "$jobs"
fi
