#!/usr/bin/env bash
# The command lines that README.md and docs/*.md show starting the game and
# ending it with -Quit still run as written: each is run as a reader would
# type it (with the built game standing in for build/bin/zemti), headless,
# on a fresh user data folder of its own, and must exit 0.
#   docs-commands-test.sh <source folder> <the built zemti>
# Lines count where they begin with "build/bin/zemti " and hold "-Quit"
# before any trailing "# comment". A page without such lines is fine; no
# such line at all fails (the README shows some). A line whose command the
# game no longer knows, or whose script it cannot find, fails too: the game
# goes on and exits 0 after such a command, as it must for a player.
set -uo pipefail
src="$1"
game="$(realpath -- "$2")"
[ -x "$game" ] || { echo "docs-commands: no game at $game" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export SDL_AUDIODRIVER=dummy
export ZEMTI_MSGBOX_POLICY=safe
export ZEMTI_FREE_RUNNING=1

ran=0
failed=0
for page in "$src/README.md" "$src"/docs/*.md; do
  [ -f "$page" ] || continue
  number=0
  while IFS= read -r line || [ -n "$line" ]; do
    number=$((number + 1))
    [[ "$line" == "build/bin/zemti "* ]] || continue
    code="${line%%#*}"
    [[ " $code " == *" -Quit "* ]] || continue
    ran=$((ran + 1))
    home="$work/run$ran"
    mkdir -p "$home/data" "$home/runtime" "$home/cwd"
    chmod 700 "$home/runtime"
    command="\"\$ZEMTI_DOCS_GAME\"${line#build/bin/zemti}"
    (
      cd "$home/cwd" &&
      ZEMTI_DOCS_GAME="$game" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime" \
        timeout 300 bash -c "$command" > "$home/out.txt" 2>&1
    )
    status=$?
    where="${page#"$src"/}:$number"
    refused="$(grep -E 'ERROR: |Could not find config file' "$home/out.txt" | head -n 5)"
    if [ "$status" -ne 0 ]; then
      failed=$((failed + 1))
      echo "FAILED $where: exit $status: $line"
      tail -n 20 "$home/out.txt" | sed 's/^/    /'
    elif [ -n "$refused" ]; then
      failed=$((failed + 1))
      echo "FAILED $where: the game refused part of it: $line"
      echo "$refused" | sed 's/^/    /'
    else
      echo "ok     $where: $line"
    fi
  done < "$page"
done

if [ "$ran" -eq 0 ]; then
  echo "docs-commands: no command line with -Quit found in README.md or docs/" >&2
  exit 1
fi
echo "$ran command lines run, $failed failed"
[ "$failed" -eq 0 ]
