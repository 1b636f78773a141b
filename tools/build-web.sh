#!/usr/bin/env bash
# Builds the browser version into build/web-dist (or the folder given): the
# page, its script and the WebAssembly program with the instructions inside,
# the service worker, manifest and icons, stamped with the build and precompressed.
# Installs what is missing first (Debian's Emscripten and the font packages).
set -euo pipefail
cd "$(dirname "$0")/.."

dist=${1:-build/web-dist}
build=build/web

tools/install-deps.sh web

# Emscripten's own scripts need Debian's shared Node modules (acorn and
# friends), whichever node is first on the PATH.
acorn_dir=$(dpkg -L node-acorn | grep -m1 '/acorn/package.json$')
NODE_PATH="$(dirname "$(dirname "$acorn_dir")")${NODE_PATH:+:$NODE_PATH}"
export NODE_PATH

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
emcmake cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="-Oz -DNDEBUG" \
    -DSKYHURLERS_TESTS=OFF -DSKYHURLERS_DESKTOP=OFF >/dev/null
cmake --build "$build" --target skyhurlers -j "$(nproc)"

# The icons are drawn from the title screen by the native harness.
native=build/web-native
cmake -S . -B "$native" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DSKYHURLERS_TESTS=OFF -DSKYHURLERS_DESKTOP=OFF >/dev/null
cmake --build "$native" --target icons -j "$(nproc)"

mkdir -p "$dist"
for size in 32 192 512; do
    cp "$native/icons/skyhurlers-$size.png" "$dist"/
done
cp web/index.html web/style.css web/page.js web/touch-keys.js web/offline.js web/computer.js web/match.js web/rooms.js web/net.js \
    web/sw.js web/manifest.webmanifest "$dist"/
cp platform/fonts/CREDITS.md platform/fonts/OFL-Terminus.txt "$dist"/
cp "$build"/app/skyhurlers.js "$build"/app/skyhurlers.wasm "$build"/platform/web/versions.js "$dist"/
if [ -f "$build"/app/skyhurlers.data ]; then
    cp "$build"/app/skyhurlers.data "$dist"/
fi
python3 tools/stamp-web.py "$dist"
echo "web build in $dist"
