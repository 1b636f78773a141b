#!/usr/bin/env bash
# Installs what is missing, builds the desktop game, the harness (which draws
# its icons) and the server, all that an install holds, and starts the game from the folder that holds its instructions
# file; the arguments go to the game (--help lists them).
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh play
cmake --preset release >/dev/null
# Everything an install holds, so that `cmake --install build/release` works after it.
cmake --build --preset release --target skyhurlers skyhurlers-headless skyhurlers-server \
    compressed_docs -j "$(nproc)"
cd build/release/app
exec ./skyhurlers "$@"
