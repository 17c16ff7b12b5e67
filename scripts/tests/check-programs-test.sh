#!/usr/bin/env bash
# Tests of scripts/check-programs.sh on small made-up lists, then on the
# project's own list. Run by CTest ("ProgramsCheck").
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
check="$here/../check-programs.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

printf 'cmake\nxdotool  # a comment\n' > "$work/packages.txt"

# expect NAME STATUS TEXT LIST: the check's exit status and a line holding TEXT
# (nothing printed when TEXT is empty).
expect() {
  local name=$1 status=$2 text=$3 list=$4 out rc
  out=$("$check" "$list" "$work/packages.txt" 2>&1); rc=$?
  if [ "$rc" -ne "$status" ] || { [ -n "$text" ] && [[ "$out" != *"$text"* ]]; } ||
     { [ -z "$text" ] && [ -n "$out" ]; }; then
    echo "FAIL $name: status $rc, output: $out"
    failures=$((failures + 1))
  fi
}

printf '# program package\nsh dash\nbash bash\n' > "$work/present.txt"
expect "programs that are there" 0 "" "$work/present.txt"

printf 'sh dash\nzemti-no-such-program cmake\nbash bash\n' > "$work/missing.txt"
expect "a missing program is named" 1 "zemti-no-such-program is missing (Debian package cmake" "$work/missing.txt"

printf 'sh not-listed-package\n' > "$work/unlisted.txt"
expect "a package not in the packages list is named" 1 "its package not-listed-package is not in" "$work/unlisted.txt"

# The project's own list: every program there after set-up.
out=$("$check" 2>&1) || { echo "FAIL the default lists: $out"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] && echo "all checks passed"
exit $((failures > 0))
