# Shared by the install and package tests: the files an installed tree must
# hold, their checks (desktop entry, AppStream, manual pages, icons), and both
# programs started from it in a folder of their own.
# Usage: source installed.sh HARNESS_FROM_BUILD RULES_FILE, after which
# check_tree ROOT runs every check on the tree whose bin/ is ROOT/bin.
here_packaging=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build_harness=$(realpath "$1")
source "$here_packaging/../platform/desktop/lib.sh" "$build_harness" "$2"

app_id=org.skyhurlers.skyhurlers
installed_files=(
    games/skyhurlers
    bin/skyhurlers-headless
    bin/skyhurlers-server
    share/applications/$app_id.desktop
    share/metainfo/$app_id.metainfo.xml
    share/man/man6/skyhurlers.6.gz
    share/man/man6/skyhurlers-headless.6.gz
    share/man/man6/skyhurlers-server.6.gz
    share/skyhurlers/rules.txt
    share/skyhurlers/installed-files
    share/doc/skyhurlers/copyright
    share/doc/skyhurlers/changelog.gz
)
icon_sizes=(16 32 48 64 128 192 256 512)
for size in "${icon_sizes[@]}"; do
    installed_files+=("share/icons/hicolor/${size}x${size}/apps/skyhurlers.png")
done

# Fails unless the files under ROOT (relative paths on standard input) are
# exactly the ones above.
expect_file_list() {
    local listed expected
    listed=$(sort)
    expected=$(printf '%s\n' "${installed_files[@]}" | sort)
    [ "$listed" = "$expected" ] ||
        fail "files differ from the expected ones:$(diff <(echo "$expected") <(echo "$listed"))"
}

check_metadata() {
    local root=$1 size page warnings
    desktop-file-validate "$root/share/applications/$app_id.desktop" ||
        fail "the desktop entry is not valid"
    appstreamcli validate --no-net --pedantic "$root/share/metainfo/$app_id.metainfo.xml" \
        >"$work/appstream.log" 2>&1 || fail "AppStream: $(cat "$work/appstream.log")"
    for page in "$root"/share/man/man6/*.6.gz; do
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "$page: $warnings"
    done
    # The pages are made from the tables --help prints: every option is in both.
    local program option shown
    for program in games/skyhurlers bin/skyhurlers-headless bin/skyhurlers-server; do
        page="$root/share/man/man6/$(basename "$program").6.gz"
        shown=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null)
        [ "$("$root/$program" -h)" = "$("$root/$program" --help)" ] || fail "$program: -h is not --help"
        "$root/$program" --version | grep -qx "$(basename "$program") [0-9.]*" ||
            fail "$program --version: $("$root/$program" --version 2>&1)"
        local status=0
        "$root/$program" --no-such-option >/dev/null 2>"$work/bad-option" || status=$?
        [ "$status" = 2 ] && [ "$(wc -l <"$work/bad-option")" = 1 ] ||
            fail "$program with a bad option: status $status, $(cat "$work/bad-option")"
        for option in $("$root/$program" --help | grep -o '^  --[a-z-]*'); do
            grep -q -- "^ *$option\b" <<<"$shown" || fail "$page lacks $option"
        done
    done
    for size in "${icon_sizes[@]}"; do
        [ "$(identify -format %wx%h "$root/share/icons/hicolor/${size}x${size}/apps/skyhurlers.png")" \
            = "${size}x${size}" ] || fail "the ${size}x${size} icon has another size"
    done
}

# The installed harness plays a whole match in an empty folder and writes the
# same trace as the build's harness.
check_installed_harness() {
    local root=$1 keys='xnAda\rBob\r 99\r0\r0\r1\r 0\r0\r  n'
    mkdir -p "$work/elsewhere"
    (cd "$work/elsewhere" && "$root/bin/skyhurlers-headless" --time 1 --keys "$keys" \
        --trace "$work/installed.trace") || fail "the installed harness failed"
    (cd "$work/elsewhere" && "$build_harness" --time 1 --keys "$keys" --trace "$work/build.trace")
    [ "$(tail -n 1 "$work/installed.trace")" = "end return" ] ||
        fail "the installed harness's match did not end"
    cmp -s "$work/installed.trace" "$work/build.trace" ||
        fail "the installed harness's trace differs from the build's"
    echo "ok: the installed harness plays a match"
}

# The installed game, started in a folder without instructions, shows the
# installed ones (its first page as the harness draws it), then closes with 0.
check_installed_game() {
    local root=$1
    mkdir -p "$work/reference"
    cp "$rules_file" "$work/reference/rules.txt"
    (cd "$work/reference" && "$build_harness" --time 1 --keys 'xy' --snap "$work/reference/snaps")
    game_binary="$root/games/skyhurlers"
    game_rules=
    [ -n "${DISPLAY:-}" ] && [ -n "$xvfb_pid" ] || start_display
    start_game SDL_AUDIODRIVER=dummy
    wait_for_record key_wait 1
    focus_game
    type_keys 'xy'
    wait_for_record key_wait 3
    expect_window_shows "$work/reference/snaps/0003.png" "$work/instructions.png"
    wait_for_end "$(close_window)" 10
    [ "$end_status" = 0 ] || fail "the installed game ended with status $end_status"
    echo "ok: the installed game finds its instructions from another folder"
}

check_tree() {
    local root=$1
    check_metadata "$root"
    echo "ok: desktop entry, AppStream data, manual pages and icons"
    check_installed_harness "$root"
    check_installed_game "$root"
}
