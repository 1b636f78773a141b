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

source tools/emscripten-env.sh

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
emcmake cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="$WEB_CXX_FLAGS" \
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
python3 tools/maskable-icon.py "$native/icons/skyhurlers-256.png" 512 "$dist/skyhurlers-maskable-512.png"
cp web/index.html web/style.css web/shrink.js web/page.js web/touch-keys.js web/offline.js web/computer.js web/match.js web/playback.js web/rooms.js web/net.js \
    web/sw.js web/manifest.webmanifest "$dist"/
# The install prompt's pictures are the README's.
cp docs/screens/title.png "$dist/screen-title.png"
cp docs/screens/flight.png "$dist/screen-flight.png"
cp platform/fonts/CREDITS.md platform/fonts/OFL-Terminus.txt "$dist"/
cp "$build"/app/skyhurlers.js "$build"/app/skyhurlers.wasm "$build"/app/facts.js "$dist"/
if [ -f "$build"/app/skyhurlers.data ]; then
    cp "$build"/app/skyhurlers.data "$dist"/
fi
python3 tools/stamp-web.py "$dist"
echo "web build in $dist"
