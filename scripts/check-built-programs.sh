#!/usr/bin/env bash
# Checks that a build folder holds the game and every program of ours that
# the game starts or loads (the asset cooker, the developer tools' module),
# as listed by the build in <build>/game-programs.txt (one path a line). Prints one line for the first
# one missing and fails; prints nothing when all are there.
#   scripts/check-built-programs.sh [build-folder]   (default: build)
set -euo pipefail
build="${1:-build}"
list="$build/game-programs.txt"
if [ ! -f "$list" ]; then
  echo "check-built-programs: $list is missing: configure the build first (cmake -S . -B $build)" >&2
  exit 1
fi
while IFS= read -r program; do
  [ -z "$program" ] && continue
  if [ ! -x "$program" ]; then
    echo "check-built-programs: $program is missing: build target zemti (./run.sh does), which builds every program the game starts" >&2
    exit 1
  fi
done < "$list"
