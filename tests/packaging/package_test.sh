#!/usr/bin/env bash
# The Debian package CPack makes: its files, its dependencies, and both
# programs started from it unpacked into a scratch root (not installed).
# Usage: package_test.sh BUILD_DIR HARNESS RULES_FILE
build_dir=$(realpath "$1")
source "$(dirname "$0")/installed.sh" "$2" "$3"

cpack --config "$build_dir/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$work/cpack.log")"
package=$(ls "$work/package"/skyhurlers_*.deb)
[ "$(dpkg-deb -f "$package" Package)" = skyhurlers ] || fail "the package has another name"

dpkg-deb -c "$package" | awk '{ print $6 }' | grep -v '/$' | sed 's|^\./usr/||' |
    expect_file_list
depends=$(dpkg-deb -f "$package" Depends)
for library in libsdl2-2.0-0 libpng16-16 libc6 libstdc++6; do
    [[ ",$depends" == *", $library ("* || ",$depends" == *",$library ("* ]] ||
        fail "the package does not depend on $library: $depends"
done
echo "ok: $(basename "$package"), $(stat -c %s "$package") bytes, depends on: $depends"

dpkg-deb -x "$package" "$work/root"
check_tree "$work/root/usr"
echo "PASS: the package holds its files, names its libraries and works unpacked"
