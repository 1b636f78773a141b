#!/usr/bin/env bash
# Removes the game installed by `cmake --install` from PREFIX: the files its
# list (PREFIX/share/skyhurlers/installed-files) names, then the folders that
# held them if they are left empty, never PREFIX itself nor anything outside it.
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 PREFIX" >&2
    exit 2
fi
prefix=${1%/}
list=$prefix/share/skyhurlers/installed-files
if [ ! -f "$list" ]; then
    echo "uninstall.sh: no Skyhurlers install in $prefix (no $list)" >&2
    exit 2
fi

mapfile -t files <"$list"
for file in "${files[@]}"; do
    case "$file" in
    "" | /* | ../* | */../* | */..) echo "uninstall.sh: $list names '$file'; nothing removed" >&2; exit 2 ;;
    esac
done
for file in "${files[@]}"; do
    rm -f -- "$prefix/$file"
    folder=$(dirname -- "$file")
    while [ "$folder" != . ] && rmdir -- "$prefix/$folder" 2>/dev/null; do
        folder=$(dirname -- "$folder")
    done
done
echo "removed ${#files[@]} files from $prefix"
