#!/usr/bin/env bash
# Makes the Debian package of a build: the build's install staged under /usr,
# its control data, and dpkg-deb. The same commit built the same way gives the
# same bytes: every time in the package is the last commit's
# (SOURCE_DATE_EPOCH), the files go in sorted, owned by root.
# Usage: make-deb.sh BUILD_DIR OUTPUT_DIR; prints the package's path.
set -euo pipefail
build_dir=$(realpath "$1")
output_dir=$2
here=$(cd "$(dirname "$0")" && pwd)

setting() { sed -n "s/^$1=//p" "$build_dir/package-settings"; }
version=$(setting version)
maintainer=$(setting maintainer)
if [ -z "$maintainer" ]; then
    echo "make-deb.sh: no maintainer: configure with -DSKYHURLERS_MAINTAINER='NAME <ADDRESS>'" >&2
    exit 2
fi
architecture=$(dpkg --print-architecture)
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$here" log -1 --format=%ct)}

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
root=$stage/root
DESTDIR=$root cmake --install "$build_dir" --prefix /usr >/dev/null
# Stripped as Debian's own packages are: no symbols, no compiler notes.
programs=("$root"/usr/games/* "$root"/usr/bin/*)
strip --remove-section=.comment --remove-section=.note "${programs[@]}"
# The list tools/uninstall.sh reads is for an install of one's own; apt keeps its own.
rm "$root/usr/share/skyhurlers/installed-files"

install -D -m 0644 "$here/lintian-overrides" "$root/usr/share/lintian/overrides/skyhurlers"

# The libraries the programs need, as dpkg-shlibdeps names them (it wants a
# debian/control to stand in).
mkdir -p "$stage/debian"
: >"$stage/debian/control"
depends=$(cd "$stage" && dpkg-shlibdeps -O "${programs[@]}" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')

mkdir -p "$root/DEBIAN"
# Installed-Size counts the files' own sizes: the blocks a file system gives
# them differ from one copy to the next.
(cd "$root" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$root/DEBIAN/md5sums"
cat >"$root/DEBIAN/control" <<CONTROL
Package: skyhurlers
Version: $version
Architecture: $architecture
Maintainer: $maintainer
Installed-Size: $(du -sk --apparent-size --exclude=DEBIAN "$root" | cut -f 1)
Depends: $depends
Section: games
Priority: optional
Description: two-player artillery on a hilly field
 Two launchers stand on a random hilly field. Two players share one keyboard
 and take turns typing a launch speed and an angle; the ball flies under
 gravity, air drag and the wind. A faithful rebuild of a 640x480, 16-colour
 game, in a window with the PC speaker's sound, alone against the computer or
 over the network.
 .
 The package holds the game (skyhurlers) and two programs around it:
 skyhurlers-headless, which runs the game from scripted keys into traces and
 pictures, and skyhurlers-server, which hosts network rooms and serves the
 browser version.
CONTROL
chmod -R u+w,go-w "$root"
find "$root" -type d -exec chmod 0755 {} +
find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

mkdir -p "$output_dir"
package=$output_dir/skyhurlers_${version}_${architecture}.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$package" >/dev/null
echo "$package"
