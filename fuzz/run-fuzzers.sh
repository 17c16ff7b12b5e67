#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build, each for a fixed time, several at
# once, and fails when any of them finds something (a crash, a sanitizer
# report, a leak, a finding of the target's own checks, a run over the time
# or memory limit of one input).
#
#   fuzz/run-fuzzers.sh <fuzz build folder> [seconds each] [targets at once] [target names...]
#
# Each target starts from its seed corpus (<build>/fuzz/corpus/<name>) and
# its dictionary (fuzz/dict/<name>.dict) when there is one; what it finds
# new goes to <build>/fuzz/runs/<name>/corpus, findings to
# <build>/fuzz/runs/<name>/artifacts, its output to <build>/fuzz/runs/<name>/log.
# A finding is reproduced by running the target on the artifact file.
# ZEMTI_FUZZ_RUNS names another folder for the runs (long runs beside
# short ones).
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?usage: $0 <fuzz build folder> [seconds] [jobs] [targets...]}" && pwd)"
seconds="${2:-20}"
jobs="${3:-$(nproc)}"
shift $(( $# < 3 ? $# : 3 ))

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for exe in "$build"/fuzz/fuzz_*; do
    [ -x "$exe" ] && [ -f "$exe" ] && names+=("${exe##*/fuzz_}")
  done
fi
if [ ${#names[@]} -eq 0 ]; then
  echo "run-fuzzers: no fuzz targets in $build/fuzz (build the 'fuzz' target first)" >&2
  exit 1
fi

runs="${ZEMTI_FUZZ_RUNS:-$build/fuzz/runs}"
export build seconds runs here
# intercept_tls_get_addr=0: see test.sh.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:intercept_tls_get_addr=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/../scripts/lsan-suppressions.txt}"

run_one() {
  local name=$1
  local work="$runs/$name"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/artifacts"
  local dict=()
  [ -f "$here/dict/$name.dict" ] && dict=("-dict=$here/dict/$name.dict")
  local seeds="$build/fuzz/corpus/$name"
  [ -d "$seeds" ] || seeds=""
  "$build/fuzz/fuzz_$name" "${dict[@]}" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 \
    -max_len=65536 -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
    "$work/corpus" $seeds > "$work/log" 2>&1
  local status=$?
  local runs_done speed
  runs_done=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/log" | grep -o '[0-9]*$')
  speed=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$work/log" | grep -o '[0-9]*$')
  if [ $status -eq 0 ]; then
    printf 'fuzz_%-14s ok      %10s runs  %7s/s\n' "$name" "${runs_done:-?}" "${speed:-?}"
  else
    printf 'fuzz_%-14s FAILED  (exit %d); output in %s\n' "$name" "$status" "$work/log"
    grep -E 'ERROR|FUZZ FINDING|SUMMARY|runtime error|Test unit written' "$work/log" | head -20 | sed 's/^/    /'
    return 1
  fi
}
export -f run_one

printf '%s\n' "${names[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {}
status=$?
if [ $status -ne 0 ]; then
  echo "run-fuzzers: a fuzz target found something (see above)" >&2
  exit 1
fi
echo "run-fuzzers: ${#names[@]} targets, ${seconds}s each, no findings"
