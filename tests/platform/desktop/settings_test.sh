#!/usr/bin/env bash
# Options and remembered settings in the real window (and its icon): F11 and F12 are written
# to settings.ini at once, the next start opens as they were left (fullscreen,
# "muted" in the title), an option wins over the file, a bad file costs one
# line and nothing else, and a bad option gives one line and status 2.
# Usage: settings_test.sh SKYHURLERS RULES_FILE
source "$(dirname "$0")/lib.sh" "$1" "$2"
settings=$XDG_CONFIG_HOME/skyhurlers/settings.ini

# Waits until settings.ini holds the line $1.
wait_for_setting() {
    local deadline=$((SECONDS + 10))
    until grep -qx "$1" "$settings" 2>/dev/null; do
        [ $SECONDS -lt $deadline ] || fail "settings.ini never held $1: $(cat "$settings" 2>&1)"
        sleep 0.02
    done
}

geometry() { xdotool getwindowgeometry --shell "$(window_id)" | grep -E '^(WIDTH|HEIGHT)=' | tr '\n' ' '; }
title() { xdotool getwindowname "$(window_id)"; }

# A bad option: one line, status 2, no window.
for arguments in "--scale 0" "--volume 101" "--fullscreen --window" "--bogus" "--host --web $work/missing" \
    "--record $work/missing/m.skym"; do
    # shellcheck disable=SC2086
    status=0
    "$game_binary" $arguments >"$work/out" 2>"$work/err" || status=$?
    [ "$status" = 2 ] || fail "$arguments: status $status"
    [ "$(wc -l <"$work/err")" = 1 ] && [ ! -s "$work/out" ] || fail "$arguments: $(cat "$work/err")"
done
"$game_binary" --version | grep -qx 'skyhurlers [0-9.]*' || fail "--version"
# Read whole before matching: a reader that stops at the match would cut the
# writer off, and pipefail would count that as a failure.
help=$("$game_binary" --help)
[[ $help == *"$settings"* ]] || fail "--help does not say where the settings live"
echo "ok: bad options, --version and --help"

start_display
start_game SDL_AUDIODRIVER=dummy
wait_for_record key_wait 1
focus_game
[ "$(geometry)" = "WIDTH=640 HEIGHT=480 " ] || fail "the first window is $(geometry)"
icon=$(xprop -id "$(window_id)" _NET_WM_ICON)
[[ ${icon:0:200} == *'Icon (64 x 64)'* ]] || fail "the window has no 64 x 64 icon: ${icon:0:200}"
xdotool key F11
wait_for_setting fullscreen=yes
xdotool key F12
wait_for_setting muted=yes
[ "$(title)" = "Skyhurlers (muted)" ] || fail "the title while muted is '$(title)'"
xdotool key F12
wait_for_setting muted=no
[ "$(title)" = "Skyhurlers" ] || fail "the title after unmuting is '$(title)'"
xdotool key F12
wait_for_setting muted=yes
wait_for_end "$(close_window)" 10
[ "$end_status" = 0 ] && [ ! -s "$work/run/stderr" ] || fail "first game: $end_status $(cat "$work/run/stderr")"
echo "ok: F11 and F12 remembered at once, the title says muted"

start_game SDL_AUDIODRIVER=dummy
wait_for_record key_wait 1
[ "$(geometry)" = "WIDTH=800 HEIGHT=600 " ] || fail "not fullscreen again: $(geometry)"
[ "$(title)" = "Skyhurlers (muted)" ] || fail "not muted again: '$(title)'"
wait_for_end "$(close_window)" 10
echo "ok: the next game opens fullscreen and muted"

game_binary_options=(--window --volume 30)
start_game SDL_AUDIODRIVER=dummy
wait_for_record key_wait 1
[ "$(geometry)" = "WIDTH=640 HEIGHT=480 " ] || fail "--window opened $(geometry)"
grep -qx fullscreen=no "$settings" && grep -qx volume=30 "$settings" && grep -qx muted=yes "$settings" ||
    fail "the options were not remembered at the start: $(cat "$settings")"
wait_for_end "$(close_window)" 10
game_binary_options=()
echo "ok: --window and --volume win over the file and are remembered at once"

# The window's place, moved by the player, is remembered by the end of the game.
printf 'fullscreen=no\n' >"$settings"
start_game SDL_AUDIODRIVER=dummy
wait_for_record key_wait 1
xdotool windowmove "$(window_id)" 30 40
sleep 0.3
wait_for_end "$(close_window)" 10
grep -qx x=30 "$settings" && grep -qx y=40 "$settings" || fail "the place was not kept: $(cat "$settings")"
start_game SDL_AUDIODRIVER=dummy
wait_for_record key_wait 1
place=$(xdotool getwindowgeometry --shell "$(window_id)" | grep -E '^(X|Y)=' | tr '\n' ' ')
[ "$place" = "X=30 Y=40 " ] || fail "the window opened at $place, not where it was left"
wait_for_end "$(close_window)" 10
echo "ok: the window opens where the player left it"

printf 'fullscreen=no\nscale=huge\nmuted=yes\n' >"$settings"
start_game SDL_AUDIODRIVER=dummy
wait_for_record key_wait 1
[ "$(geometry)" = "WIDTH=640 HEIGHT=480 " ] || fail "with a bad line: $(geometry)"
[ "$(title)" = "Skyhurlers (muted)" ] || fail "a bad line lost the others: '$(title)'"
wait_for_end "$(close_window)" 10
[ "$end_status" = 0 ] || fail "with a bad line: status $end_status"
[ "$(wc -l <"$work/run/stderr")" = 1 ] && grep -q "scale=huge" "$work/run/stderr" ||
    fail "a bad line: $(cat "$work/run/stderr")"
echo "ok: a bad line costs its one line: $(cat "$work/run/stderr")"

rm -f "$settings"
mkdir "$settings"
start_game SDL_AUDIODRIVER=dummy
wait_for_record key_wait 1
focus_game
xdotool key F12
sleep 0.2
xdotool key F12
wait_for_end "$(close_window)" 10
[ "$end_status" = 0 ] || fail "with a folder for a file: status $end_status"
[ "$(wc -l <"$work/run/stderr")" = 2 ] || fail "a folder for a file: $(cat "$work/run/stderr")"
echo "ok: a folder in the file's place: one line reading it, one line the first time it is not saved"
echo "PASS: options and remembered settings"
