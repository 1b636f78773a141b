#!/usr/bin/env bash
# Installs what is missing, builds the game with Debian's hardening flags and
# makes its Debian package (build/package/skyhurlers_VERSION_ARCH.deb); the
# same commit gives the same bytes. The package's maintainer is the last
# commit's author unless SKYHURLERS_MAINTAINER='NAME <ADDRESS>' says otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh package
maintainer=()
[ -z "${SKYHURLERS_MAINTAINER:-}" ] || maintainer=("-DSKYHURLERS_MAINTAINER=$SKYHURLERS_MAINTAINER")
cmake --preset package "${maintainer[@]}" >/dev/null
cmake --build --preset package -j "$(nproc)"
packaging/make-deb.sh build/package build/package
