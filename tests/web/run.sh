#!/usr/bin/env bash
# Builds the page and (unless given) the native harness and the room server
# beside it, then runs the browser tests: the keyboard, touch, layout, offline
# and network ones in headless Chromium, and a whole match, offline play and a
# match by taps in Firefox ESR and WebKitGTK (under Xvfb when there is no display),
# and in all three what a first visit to the room server fetches.
# Usage: tests/web/run.sh [path/to/skyhurlers-headless]
set -euo pipefail

harness=${1:-${SKYHURLERS_HEADLESS:-}}
if [ -n "$harness" ] && [ -x "$harness" ]; then
    harness=$(realpath "$harness")
fi
cd "$(dirname "$0")/../.."
if [ -z "$harness" ] || [ ! -x "$harness" ]; then
    cmake -S . -B build/web-native -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DSKYHURLERS_DESKTOP=OFF -DSKYHURLERS_TESTS=OFF >/dev/null
    cmake --build build/web-native --target skyhurlers-headless skyhurlers-server
    harness=build/web-native/app/skyhurlers-headless
fi

tools/install-deps.sh test

tools/build-web.sh build/web-dist
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)

display=()
[ -n "${DISPLAY:-}" ] || display=(xvfb-run -a)
SKYHURLERS_HEADLESS=$(realpath "$harness") SKYHURLERS_WEB_DIST=$(realpath build/web-dist) \
    SKYHURLERS_SERVER=$(dirname "$(realpath "$harness")")/skyhurlers-server \
    "${display[@]}" node --test tests/web/*.test.mjs
