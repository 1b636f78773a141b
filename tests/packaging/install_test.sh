#!/usr/bin/env bash
# `cmake --install` into a scratch prefix: exactly the expected files, valid
# metadata, both programs working after the whole tree is moved elsewhere, and
# tools/uninstall.sh taking away all of it and nothing else.
# Usage: install_test.sh BUILD_DIR HARNESS RULES_FILE
build_dir=$(realpath "$1")
source "$(dirname "$0")/installed.sh" "$2" "$3"

cmake --install "$build_dir" --prefix "$work/prefix" >"$work/install.log" ||
    fail "cmake --install failed: $(cat "$work/install.log")"
# A prefix whose games folder is not on PATH: the menu entry names the program
# by where it was installed.
exec_line=$(grep '^Exec=' "$work/prefix/share/applications/$app_id.desktop")
[ "$exec_line" = "Exec=$work/prefix/games/skyhurlers" ] || fail "the menu entry says $exec_line"
PATH="$work/on-path/games:$PATH" cmake --install "$build_dir" --prefix "$work/on-path" >/dev/null
exec_line=$(grep '^Exec=' "$work/on-path/share/applications/$app_id.desktop")
[ "$exec_line" = "Exec=skyhurlers" ] || fail "on PATH, the menu entry says $exec_line"
echo "ok: the menu entry names the program by its path unless it is on PATH"
mv "$work/prefix" "$work/moved"
(cd "$work/moved" && find . -type f | sed 's|^\./||') | expect_file_list
check_tree "$work/moved"
[ "$(sort "$work/moved/share/skyhurlers/installed-files")" = \
    "$(printf '%s\n' "${installed_files[@]}" | sort)" ] || fail "the install's file list is wrong"

mkdir -p "$work/moved/share/icons/hicolor/16x16/apps"
: >"$work/moved/share/icons/hicolor/16x16/apps/another-game.png"
"$here_packaging/../../tools/uninstall.sh" "$work/moved" >/dev/null
left=$(cd "$work/moved" && find . -mindepth 1 | sort)
[ "$left" = "$(printf '%s\n' ./share ./share/icons ./share/icons/hicolor \
    ./share/icons/hicolor/16x16 ./share/icons/hicolor/16x16/apps \
    ./share/icons/hicolor/16x16/apps/another-game.png)" ] ||
    fail "the uninstall left or took other things: $left"
echo "ok: tools/uninstall.sh removes the install and keeps another game's icon"
echo "PASS: the installed tree holds its files and works where it is moved"
