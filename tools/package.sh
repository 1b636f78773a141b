#!/usr/bin/env bash
# Installs what is missing, builds the release build and makes the Debian
# package of the game (build/release/skyhurlers_VERSION_ARCH.deb).
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh package
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
(cd build/release && cpack --config CPackConfig.cmake >/dev/null)
ls build/release/skyhurlers_*.deb
