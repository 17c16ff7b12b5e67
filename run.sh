#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game on the bundled sample
# data. Extra arguments are passed to the game as console commands, e.g.
#   ./run.sh -Developer 1
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
# Target zemti builds the game, the developer tools' module it loads
# (build/bin/zemti-devtools.so) and every program it starts (the asset
# cooker, run at start-up and by the level editor's Play).
cmake --build build -j "$(nproc)" --target zemti
exec build/bin/zemti "$@"
