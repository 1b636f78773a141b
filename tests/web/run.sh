#!/usr/bin/env bash
# Builds the page and (unless given) the native harness, then runs the
# browser tests in headless Chromium: the keyboard, touch, layout and offline ones.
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
    cmake --build build/web-native --target skyhurlers-headless
    harness=build/web-native/app/skyhurlers-headless
fi

if ! command -v chromium >/dev/null; then
    as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    "${as_root[@]}" apt-get update -q
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q chromium
fi

tools/build-web.sh build/web-dist
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)

SKYHURLERS_HEADLESS=$(realpath "$harness") SKYHURLERS_WEB_DIST=$(realpath build/web-dist) \
    node --test tests/web/*.test.mjs
