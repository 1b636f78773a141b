#!/usr/bin/env bash
# Builds the browser version and serves it on this machine only; open the
# address it prints. Usage: tools/serve-web.sh [port]   (default 8080)
set -euo pipefail
cd "$(dirname "$0")/.."

port=${1:-8080}
dist=build/web-dist
tools/build-web.sh "$dist"
echo "Skyhurlers is at http://127.0.0.1:$port/  (Ctrl+C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$dist"
