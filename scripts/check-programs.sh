#!/usr/bin/env bash
# Checks that every program of a list (default: scripts/test-programs.txt)
# is on PATH and that the package named for it is one of scripts/packages.txt
# (or of the packages file given second). Prints one line for the first
# program missing and fails; prints nothing when all are there.
#   scripts/check-programs.sh [programs-list [packages-list]]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
list="${1:-$here/test-programs.txt}"
packages="${2:-$here/packages.txt}"
while read -r program package _; do
  case "$program" in ''|'#'*) continue ;; esac
  if ! grep -qx -- "$package" <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$packages"); then
    # Essential packages (bash, dash) are on every Debian system and need
    # no line in packages.txt.
    if [ "$(dpkg-query -W -f='${Essential}' "$package" 2>/dev/null || true)" != "yes" ]; then
      echo "check-programs: $program: its package $package is not in $packages" >&2
      exit 1
    fi
  fi
  if ! command -v "$program" > /dev/null 2>&1; then
    echo "check-programs: $program is missing (Debian package $package; scripts/setup.sh installs it)" >&2
    exit 1
  fi
done < "$list"
