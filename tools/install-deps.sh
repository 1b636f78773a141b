#!/usr/bin/env bash
# Installs the Debian packages that are missing for playing on the desktop
# (`play`), for building the browser version (`web`), for making the Debian
# package (`package`) or for building and running every test (`test`). Installs nothing that is there.
set -euo pipefail

play_packages=(cmake ninja-build g++ pkg-config zlib1g-dev libpng-dev libgif-dev libsdl2-dev
               libboost-dev hershey-fonts-data console-setup-linux xdg-user-dirs)
package_packages=("${play_packages[@]}" dpkg-dev git)
web_packages=(cmake ninja-build g++ zlib1g-dev libpng-dev libgif-dev hershey-fonts-data console-setup-linux
              emscripten python3 brotli terser)
test_packages=("${play_packages[@]}" libgtest-dev libgmock-dev libbenchmark-dev
               clang clang-format libclang-rt-14-dev libfuzzer-14-dev
               xvfb xauth xdotool x11-apps imagemagick python3
               dpkg-dev lintian git desktop-file-utils appstream man-db openbox x11-utils vde-switch vde-wirefilter
               emscripten chromium firefox-esr webkit2gtk-driver
               g++-aarch64-linux-gnu qemu-user nginx openssl)

case "${1:-}" in
play) wanted=("${play_packages[@]}") ;;
package) wanted=("${package_packages[@]}") ;;
web) wanted=("${web_packages[@]}") ;;
test) wanted=("${test_packages[@]}") ;;
*)
    echo "usage: $0 play|package|web|test" >&2
    exit 2
    ;;
esac

missing=()
for package in "${wanted[@]}"; do
    if [ "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)" != "install ok installed" ]; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
"${as_root[@]}" apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
