#!/usr/bin/env bash
# Installs what is missing, builds the desktop game (and the harness, which
# draws its icons) and starts it from the folder that holds its instructions
# file; the arguments go to the game (--help lists them).
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh play
cmake --preset release >/dev/null
cmake --build --preset release --target skyhurlers -j "$(nproc)"
cd build/release/app
exec ./skyhurlers "$@"
