#!/usr/bin/env bash
# Missing devices: with no display the game says why in one line and ends with
# status 1; with no sound device it plays silently, after one line and a
# notice in the window.
# Usage: devices_test.sh SKYHURLERS RULES_FILE
source "$(dirname "$0")/lib.sh" "$1" "$2"

start_game -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER
wait_for_end "$(now_ms)" 10
[ "$end_status" = 1 ] || fail "without a display: status $end_status"
[ "$(wc -l <"$work/run/stderr")" = 1 ] || fail "without a display it wrote: $(cat "$work/run/stderr")"
[ ! -s "$work/run/stdout" ] || fail "without a display it wrote on standard output"
echo "ok: no display: $(cat "$work/run/stderr")"

start_display
start_game SDL_AUDIODRIVER=no-such-device
wait_for_record key_wait 1
focus_game
# The window says it too, in a box over the top of the picture (which is black there).
import -window "$(window_id)" "$work/no-sound.png"
[ "$(convert "$work/no-sound.png" -format '%[pixel:p{320,10}]' info:)" = "srgb(0,0,170)" ] ||
    fail "the window does not say there is no sound"
type_keys 'x'
wait_for_record key_wait 2
wait_for_end "$(close_window)" 10
[ "$end_status" = 0 ] || fail "without sound: status $end_status"
[ "$(wc -l <"$work/run/stderr")" = 1 ] || fail "without sound it wrote: $(cat "$work/run/stderr")"
! grep -q '^audio ' "$stats" || fail "a sound device was opened"
echo "ok: no sound device: $(cat "$work/run/stderr")"
echo "PASS: no display and no sound are handled"
