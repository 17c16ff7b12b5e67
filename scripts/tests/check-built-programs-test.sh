#!/usr/bin/env bash
# Tests of scripts/check-built-programs.sh on made-up build folders, then of
# the real build folder given as the first argument: every program the game
# starts (and the developer tools' module it loads) is listed, built, and
# part of what building target zemti builds.
# Run by CTest ("BuiltProgramsCheck").
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
check="$here/../check-built-programs.sh"
build="${1:-}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

# expect NAME STATUS TEXT FOLDER: the check's exit status and a line holding
# TEXT (nothing printed when TEXT is empty).
expect() {
  local name=$1 status=$2 text=$3 folder=$4 out rc
  out=$("$check" "$folder" 2>&1); rc=$?
  if [ "$rc" -ne "$status" ] || { [ -n "$text" ] && [[ "$out" != *"$text"* ]]; } ||
     { [ -z "$text" ] && [ -n "$out" ]; }; then
    fail "$name: status $rc, output: $out"
  fi
}

mkdir -p "$work/all/bin" "$work/some/bin"
for f in "$work/all/bin/zemti" "$work/all/bin/Cooker" "$work/some/bin/zemti"; do
  printf '#!/bin/sh\n' > "$f"
  chmod +x "$f"
done
printf '%s\n%s\n' "$work/all/bin/zemti" "$work/all/bin/Cooker" > "$work/all/game-programs.txt"
expect "every program built" 0 "" "$work/all"

printf '%s\n%s\n' "$work/some/bin/zemti" "$work/some/bin/Cooker" > "$work/some/game-programs.txt"
expect "a program not built is named" 1 "$work/some/bin/Cooker is missing: build target zemti" "$work/some"

printf 'not a program\n' > "$work/some/bin/Plain"
printf '%s\n' "$work/some/bin/Plain" > "$work/some/game-programs.txt"
expect "a file that cannot run counts as missing" 1 "$work/some/bin/Plain is missing" "$work/some"

mkdir -p "$work/unconfigured"
expect "a folder never configured" 1 "game-programs.txt is missing: configure the build first" "$work/unconfigured"

if [ -n "$build" ]; then
  list="$build/game-programs.txt"
  grep -q '/AssetCooker$' "$list" 2>/dev/null || fail "the build's list does not name the asset cooker: $(cat "$list" 2>&1)"
  grep -q '/bin/zemti-devtools.so$' "$list" 2>/dev/null ||
    fail "the build's list does not name the developer tools' module beside the game: $(cat "$list" 2>&1)"
  out=$("$check" "$build" 2>&1) || fail "the build folder: $out"
  # Building target zemti (the set-up's build) builds each program listed.
  if [ -f "$build/build.ninja" ] && command -v ninja > /dev/null; then
    inputs=$(ninja -C "$build" -t inputs zemti 2>&1)
    while IFS= read -r program; do
      [ -z "$program" ] && continue
      case "$program" in */bin/zemti) continue ;; esac
      name=$(basename "$program")
      grep -q "/$name\$" <<< "$inputs" || fail "building target zemti does not build $program"
    done < "$list"
  fi
fi

[ "$failures" -eq 0 ] && echo "all checks passed"
exit $((failures > 0))
