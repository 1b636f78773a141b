#!/usr/bin/env bash
# Shortcuts never reach the game: letters and ENTER pressed with Ctrl, Alt or
# the system key are not keys for it, as in the browser; plain ESC and TAB are.
# F1's list of the program's keys is drawn over the picture and taken away.
# Usage: keys_test.sh SKYHURLERS RULES_FILE
source "$(dirname "$0")/lib.sh" "$1" "$2"

start_display
start_game SDL_AUDIODRIVER=dummy
wait_for_record key_wait 1
focus_game
# The title screen takes any key: one that got through would end the wait.
for combination in alt+a ctrl+a ctrl+alt+x super+q ctrl+Return alt+Tab ctrl+Escape; do
    xdotool key --delay 20 "$combination"
done
sleep 0.5
[ "$(grep -c '^key_wait ' "$stats")" = 1 ] || fail "a shortcut reached the game"
echo "ok: shortcuts with Ctrl, Alt and the system key never reach the game"
# F1 shows the program's keys over the picture, and F1 again takes them away;
# neither reaches the game.
import -window "$(window_id)" "$work/before.png"
xdotool key F1
for _ in $(seq 30); do
    import -window "$(window_id)" "$work/keys.png"
    [ "$(compare -metric AE "$work/keys.png" "$work/before.png" null: 2>&1 || true)" != 0 ] && break
    sleep 0.1
done
[ "$(compare -metric AE "$work/keys.png" "$work/before.png" null: 2>&1 || true)" != 0 ] ||
    fail "F1 showed nothing"
xdotool key F1
for _ in $(seq 30); do
    import -window "$(window_id)" "$work/after.png"
    [ "$(compare -metric AE "$work/after.png" "$work/before.png" null: 2>&1 || true)" = 0 ] && break
    sleep 0.1
done
[ "$(compare -metric AE "$work/after.png" "$work/before.png" null: 2>&1 || true)" = 0 ] ||
    fail "the keys stayed over the picture after F1 again"
[ "$(grep -c '^key_wait ' "$stats")" = 1 ] || fail "F1 reached the game"
echo "ok: F1 shows the program's keys over the picture and takes them away"
xdotool key Escape
wait_for_record key_wait 2 10
xdotool key Tab
wait_for_record key_wait 3 10
echo "ok: ESC and TAB still do"
wait_for_end "$(close_window)" 10
[ "$end_status" = 0 ] || fail "status $end_status"
echo "PASS: only the game's own keys reach it"
