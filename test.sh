#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in the normal
# build (build/) and once under AddressSanitizer + UndefinedBehaviorSanitizer
# (build-asan/). Tests that need a display run under Xvfb when there is none.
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
