#!/usr/bin/env bash
# Installs what is missing, builds the desktop game and starts it from the
# folder that holds its instructions file; its arguments go to the game
# (tools/play.sh --host, tools/play.sh --join HOST:PORT CODE).
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh play
cmake --preset release >/dev/null
cmake --build --preset release --target skyhurlers -j "$(nproc)"
cd build/release/app
exec ./skyhurlers "$@"
