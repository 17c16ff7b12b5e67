#!/usr/bin/env bash
# Builds the game with ThreadSanitizer (build-tsan/, -DZEMTI_TSAN=ON) and runs
# it headless through four scenarios, each in a private data folder, with the
# sound mixed on SDL's audio thread into a file (removed afterwards):
#   1. start-up to the main menu, then the window is closed (SIGTERM);
#   2. "-Load Vale01 classic medium" until the level plays, then closed;
#   3. a selected player's profile read at start-up (twice: saved, then read);
#   4. closed while the start-up loading thread runs;
# and first the engine's threading unit tests under the sanitizer.
# Fails when a run reports a race (or any other ThreadSanitizer report), does
# not reach its point, or does not exit with 0. The reports are kept in the
# run folder printed at the end.
#
#   scripts/tsan-run.sh            # build and run every scenario
#   TSAN_BUILD_DIR=/tmp/b JOBS=2 scripts/tsan-run.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TSAN_BUILD_DIR:-$root/build-tsan}"
jobs="${JOBS:-3}"
timeout_s="${TSAN_RUN_TIMEOUT:-240}"

export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$root")}" CCACHE_NOHASHDIR=true
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEMTI_TSAN=ON \
  -DZEMTI_SANITIZE=OFF -DZEMTI_BUILD_BENCH=OFF > /dev/null
cmake --build "$build" -j "$jobs" --target zemti engine_core_tests

runs="$(mktemp -d "${TMPDIR:-/tmp}/zemti-tsan.XXXXXX")"
failed=0
pid=""
cleanup() { if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid"; fi; }
trap cleanup EXIT

# scenario <name> <marker file: "out" or "log"> <marker text> <game arguments...>
scenario() {
  local name="$1" where="$2" marker="$3"
  shift 3
  local dir="$runs/$name"
  mkdir -p "$dir/data" "$dir/runtime" "$dir/cwd"
  chmod 700 "$dir/runtime"
  local watched="$dir/out.txt"
  [ "$where" = log ] && watched="$dir/data/Hollowmere/Zemti - Trail Of The Ember Vale/Logs/application.log"
  echo "== $name: zemti $*"
  (cd "$dir/cwd" && exec env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/audio.raw" \
    ZEMTI_MSGBOX_POLICY=safe \
    XDG_DATA_HOME="$dir/data" XDG_RUNTIME_DIR="$dir/runtime" \
    TSAN_OPTIONS="log_path=$dir/tsan halt_on_error=0 second_deadlock_stack=1 suppressions=$root/scripts/tsan-suppressions.txt" \
    "$build/bin/zemti" "$@") > "$dir/out.txt" 2>&1 &
  pid=$!
  local reached=0
  for ((i = 0; i < timeout_s; i++)); do
    if [ -f "$watched" ] && grep -qF -- "$marker" "$watched"; then reached=1; break; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 1
  done
  if [ "$reached" = 1 ]; then
    sleep "${settle:-3}"  # a few frames past the point
    kill -TERM "$pid" 2>/dev/null || true
  else
    echo "$name: did not reach \"$marker\" within ${timeout_s}s" >&2
    failed=1
    kill -TERM "$pid" 2>/dev/null || true
  fi
  local status=0
  wait "$pid" || status=$?
  pid=""
  rm -f "$dir/audio.raw"
  if [ "$status" != 0 ]; then
    echo "$name: exit status $status (66: ThreadSanitizer reported)" >&2
    failed=1
  fi
  if compgen -G "$dir/tsan.*" > /dev/null; then
    echo "$name: ThreadSanitizer reports:" >&2
    grep -h "^SUMMARY" "$dir"/tsan.* | sort | uniq -c >&2
    failed=1
  fi
}

# The engine's threading tests (events fired and handled across threads, the
# log, threads and the thread system) under the sanitizer too.
echo "== engine_core_tests (threading suites)"
if ! TSAN_OPTIONS="halt_on_error=1 suppressions=$root/scripts/tsan-suppressions.txt" \
    "$build/tests/engine_core_tests" --gtest_brief=1 \
    --gtest_filter='EventSystem*:LogEvents*:LogFixture*:MutexTest*:ThreadTest*:ThreadSystemTest*:SubsystemManagerTest*' \
    > "$runs/engine_core_tests.txt" 2>&1; then
  echo "engine_core_tests failed under ThreadSanitizer (see $runs/engine_core_tests.txt)" >&2
  failed=1
fi

scenario menu log "OLD: LoadingMenus NEW: Menus" -Developer 1 -PlayCinematics 0
scenario level out "Playing the level 'Vale01'" -PlayCinematics 0 -Load Vale01 classic medium
# A selected player: the first start saves the player's file, the second
# reads every chunk of it on the loading thread (the statistics among them,
# whose events then reach the screens on the main thread).
user="$runs/profile/data/Hollowmere/Zemti - Trail Of The Ember Vale"
mkdir -p "$user/Profiles"
printf 'Kim\nKim\n' > "$user/Profiles/Profiles.dat"
scenario profile log "OLD: LoadingMenus NEW: Menus" -Developer 1 -PlayCinematics 0
rm -f "$user/Logs/application.log"
scenario profile log "OLD: LoadingMenus NEW: Menus" -Developer 1 -PlayCinematics 0
[ -f "$user/Profiles/Kim.prf" ] || { echo "profile: the player's file was not saved" >&2; failed=1; }
# Closed while the loading thread still reads the game's data.
settle=0 scenario quit-while-loading out "Begin Game Threaded Loading" -PlayCinematics 0

echo "Runs and reports: $runs"
if [ "$failed" != 0 ]; then
  echo "ThreadSanitizer run FAILED" >&2
  exit 1
fi
echo "ThreadSanitizer run clean"
