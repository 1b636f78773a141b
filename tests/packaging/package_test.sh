#!/usr/bin/env bash
# The Debian package packaging/make-deb.sh makes: made twice, the same bytes;
# lintian finds no error and no warning; its files, its dependencies, and both
# programs started from it unpacked into a scratch root (not installed).
# Usage: package_test.sh BUILD_DIR HARNESS RULES_FILE
build_dir=$(realpath "$1")
source "$(dirname "$0")/installed.sh" "$2" "$3"

make_deb="$here_packaging/../../packaging/make-deb.sh"
package=$("$make_deb" "$build_dir" "$work/first" 2>"$work/make-deb.log") ||
    fail "make-deb.sh failed: $(cat "$work/make-deb.log")"
again=$("$make_deb" "$build_dir" "$work/second" 2>>"$work/make-deb.log") ||
    fail "make-deb.sh failed again: $(cat "$work/make-deb.log")"
cmp -s "$package" "$again" || fail "two packages of the same build differ"
echo "ok: two packages of the same build are byte for byte the same"

command -v lintian >/dev/null || fail "lintian is not installed"
lintian --fail-on error,warning --tag-display-limit 0 "$package" >"$work/lintian.log" 2>&1 ||
    fail "lintian: $(grep -v 'root privileges' "$work/lintian.log")"
! grep -q '^[EW]: ' "$work/lintian.log" || fail "lintian: $(cat "$work/lintian.log")"
echo "ok: lintian finds no error and no warning"

[ "$(dpkg-deb -f "$package" Package)" = skyhurlers ] || fail "the package has another name"
[ "$(dpkg-deb -f "$package" Section)" = games ] || fail "the package is not in games"
# The package holds what an install does, less the list for tools/uninstall.sh
# (apt keeps its own) and with lintian's overrides.
in_package=(share/lintian/overrides/skyhurlers)
for file in "${installed_files[@]}"; do
    [ "$file" = share/skyhurlers/installed-files ] || in_package+=("$file")
done
installed_files=("${in_package[@]}")
dpkg-deb -c "$package" | awk '{ print $6 }' | grep -v '/$' | sed 's|^\./usr/||' | expect_file_list
depends=$(dpkg-deb -f "$package" Depends)
for library in libsdl2-2.0-0 libpng16-16 libc6 libstdc++6; do
    [[ ",$depends" == *", $library ("* || ",$depends" == *",$library ("* ]] ||
        fail "the package does not depend on $library: $depends"
done
echo "ok: $(basename "$package"), $(stat -c %s "$package") bytes, depends on: $depends"

dpkg-deb -x "$package" "$work/root"
grep -qx 'Exec=skyhurlers' "$work/root/usr/share/applications/$app_id.desktop" ||
    fail "the package's menu entry does not name the program plainly"
check_tree "$work/root/usr"
echo "PASS: the package is reproducible and lintian-clean, holds its files, names its libraries and works unpacked"
