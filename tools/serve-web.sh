#!/usr/bin/env bash
# Builds the browser version and serves it on this machine only, compressed
# and with caching headers (tools/web-server.py); open the address it prints.
# Usage: tools/serve-web.sh [port]   (default 8080)
set -euo pipefail
cd "$(dirname "$0")/.."

port=${1:-8080}
dist=build/web-dist
tools/build-web.sh "$dist"
exec python3 tools/web-server.py "$dist" "$port"
