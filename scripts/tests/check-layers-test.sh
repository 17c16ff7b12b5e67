#!/usr/bin/env bash
# Tests of scripts/check-layers.sh on small made-up trees, then on the
# repository itself. Run by CTest ("LayeringCheck").
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
check="$here/../check-layers.sh"
repo="$(cd "$here/../.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0; passes=0

# make_tree DIR: a three-layer tree (engine/core <- engine/files <- game/flow)
# whose includes all point down.
make_tree() {
  local t=$1
  mkdir -p "$t/scripts" "$t/engine/core" "$t/engine/files" "$t/game/flow/tests" "$t/testing"
  cat > "$t/scripts/layers.txt" <<'TABLE'
# comment line
engine/core:
engine/files:  engine/core   # trailing comment
game/flow:     engine/files
testing:       engine/core
TABLE
  echo '#include <vector>' > "$t/engine/core/Log.h"
  echo '#include "engine/core/Log.h"' > "$t/engine/files/Path.h"
  printf '#include "engine/files/Path.h"\n#include "engine/core/Log.h"\n' > "$t/game/flow/Game.cpp"
  echo '#include "testing/Support.h"' > "$t/game/flow/tests/GameTest.cpp"
  echo '#include "engine/core/Log.h"' > "$t/testing/Support.h"
}

# expect NAME STATUS PATTERN DIR: the check exits with STATUS and its output
# matches PATTERN (empty: prints nothing).
expect() {
  local name=$1 status=$2 pattern=$3 dir=$4 out rc
  out=$(bash "$check" "$dir" 2>&1); rc=$?
  if [ "$rc" -ne "$status" ]; then
    echo "FAIL $name: exit $rc, expected $status; output: $out"; failures=$((failures + 1)); return
  fi
  if [ -z "$pattern" ] && [ -n "$out" ]; then
    echo "FAIL $name: expected no output, got: $out"; failures=$((failures + 1)); return
  fi
  if [ -n "$pattern" ] && ! grep -qE "$pattern" <<<"$out"; then
    echo "FAIL $name: output does not match '$pattern': $out"; failures=$((failures + 1)); return
  fi
  passes=$((passes + 1))
}

t="$work/clean"; make_tree "$t"
expect "downward and transitive includes pass" 0 "" "$t"

t="$work/upward"; make_tree "$t"
echo '#include "game/flow/Game.h"' >> "$t/engine/files/Path.h"
expect "an upward include fails, naming file, line and modules" 1 \
  '^engine/files/Path.h:2: includes game/flow/Game.h, but engine/files may not depend on game/flow$' "$t"

t="$work/sideways"; make_tree "$t"
mkdir -p "$t/engine/other"; echo 'engine/other: engine/core' >> "$t/scripts/layers.txt"
echo '#include "engine/other/X.h"' > "$t/engine/files/Uses.cpp"
expect "a sideways include between unrelated modules fails" 1 'engine/files may not depend on engine/other' "$t"

t="$work/testing"; make_tree "$t"
echo '#include "testing/Support.h"' > "$t/engine/files/Uses.cpp"
expect "only tests may include the test support" 1 'engine/files may not depend on testing' "$t"

t="$work/unlisted"; make_tree "$t"
mkdir -p "$t/engine/newmod"; echo '#include "engine/core/Log.h"' > "$t/engine/newmod/New.cpp"
expect "folders that are no module are not judged" 0 "" "$t"
echo 'zemti_module(engine_newmod DEPS engine_core)' > "$t/engine/newmod/CMakeLists.txt"
expect "a module without a row fails" 1 'module folder engine/newmod has no row' "$t"

t="$work/circle"; make_tree "$t"
sed -i 's#^engine/core:.*#engine/core: game/flow#' "$t/scripts/layers.txt"
expect "a circle in the table fails" 1 'depend on each other' "$t"

t="$work/toolkit"; make_tree "$t"
mkdir -p "$t/tools/wx/internal"; echo 'tools/wx: engine/files' >> "$t/scripts/layers.txt"
echo '#include <wx/frame.h>' > "$t/tools/wx/Frame.cpp"
echo '#include <wx/frame.h>' > "$t/tools/wx/internal/Frame.h"
expect "the toolkit's headers pass in tools sources and internal headers" 0 "" "$t"
echo '#include <wx/window.h>' > "$t/tools/wx/Public.h"
expect "the toolkit's headers fail in a public header" 1 '^tools/wx/Public.h:1: .*window toolkit' "$t"
rm "$t/tools/wx/Public.h"; echo '#include <wx/app.h>' > "$t/game/flow/Uses.cpp"
expect "the toolkit's headers fail outside the tools" 1 '^game/flow/Uses.cpp:1: ' "$t"

expect "the repository keeps its layers" 0 "" "$repo"

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
