#!/usr/bin/env bash
# Fullscreen in and out, with no window manager and with one (openbox): the
# whole picture must stay centred on black, pixel for pixel the harness's, and
# the window must come back as it was. In fullscreen the pointer hides while
# the players type and shows again when moved.
# Usage: fullscreen_test.sh SKYHURLERS SKYHURLERS_HEADLESS RULES_FILE
source "$(dirname "$0")/lib.sh" "$1" "$3"
harness=$(realpath "$2")

mkdir "$work/headless"
(cd "$work/headless" && "$harness" --time 1 --keys 'x' --snap "$work/snaps")
for n in 1 2; do
    convert "$work/snaps/000$n.png" -background black -gravity center -extent 800x600 \
        "$work/screen$n.png"
done


for manager in none openbox; do
    start_display
    [ "$manager" = none ] || start_window_manager
    rm -rf "$XDG_CONFIG_HOME" # the last game ended in fullscreen, and remembered it
    start_game SDL_AUDIODRIVER=dummy
    wait_for_record key_wait 1
    focus_game
    expect_window_shows "$work/snaps/0001.png" "$work/$manager-window.png"
    xdotool key F11
    expect_capture_shows root "$work/screen1.png" "$work/$manager-fullscreen.png"
    xdotool key F11
    expect_window_shows "$work/snaps/0001.png" "$work/$manager-back.png"
    [ "$(xdotool getwindowgeometry "$(window_id)" | grep -c 'Geometry: 640x480')" = 1 ] ||
        fail "$manager: the window came back as $(xdotool getwindowgeometry "$(window_id)")"
    if [ "$manager" != none ]; then
        # A window manager keeps the window at least 640 x 480 (a bare X server
        # enforces no size hints).
        xdotool windowsize "$(window_id)" 200 150
        sleep 0.3
        [ "$(xdotool getwindowgeometry "$(window_id)" | grep -c 'Geometry: 640x480')" = 1 ] ||
            fail "the window shrank to $(xdotool getwindowgeometry "$(window_id)")"
    fi
    xdotool key alt+Return
    expect_capture_shows root "$work/screen1.png" "$work/$manager-again.png"
    type_keys 'x'
    wait_for_record key_wait 2
    expect_capture_shows root "$work/screen2.png" "$work/$manager-typed.png"
    [ "$(python3 "$here/cursor.py")" = hidden ] || fail "$manager: the pointer shows while typing"
    xdotool mousemove_relative 5 5
    deadline=$((SECONDS + 10))
    until [ "$(python3 "$here/cursor.py")" = shown ]; do
        [ $SECONDS -lt $deadline ] || fail "$manager: the moved pointer stays hidden"
        sleep 0.05
    done
    wait_for_end "$(close_window)" 10
    [ "$end_status" = 0 ] || fail "$manager: status $end_status: $(cat "$work/run/stderr")"
    stop_display
    echo "ok: window manager $manager: fullscreen whole and centred, the window back as it was"
done
# --scale fill: the largest 4:3 picture, 800 x 600 here, through the sharp
# filter. Its blended boundaries keep it from equalling any one resize, but it
# stays close to a smooth one, far from a shifted or cut picture.
(cd "$work/headless" && cp "$rules_file" rules.txt &&
    "$harness" --time 1 --keys 'xy' --snap "$work/pager")
convert "$work/pager/0003.png" -filter Triangle -resize '800x600!' "$work/pager-800.png"
start_display
rm -rf "$XDG_CONFIG_HOME"
game_binary_options=(--scale fill)
start_game SDL_AUDIODRIVER=dummy
wait_for_record key_wait 1
focus_game
type_keys 'xy'
wait_for_record key_wait 3
[ "$(xdotool getwindowgeometry "$(window_id)" | grep -c 'Geometry: 800x600')" = 1 ] ||
    fail "--scale fill opened $(xdotool getwindowgeometry "$(window_id)")"
for _ in $(seq 30); do
    import -window "$(window_id)" "$work/fill.png"
    error=$( (compare -metric RMSE "$work/fill.png" "$work/pager-800.png" null: 2>&1 || true) |
        tr -d '()' | awk '{print $2}')
    awk -v e="$error" 'BEGIN { exit !(e < 0.06) }' && break
    sleep 0.1
done
awk -v e="$error" 'BEGIN { exit !(e < 0.06) }' || fail "the filled picture is off by $error (RMSE)"
wait_for_end "$(close_window)" 10
echo "ok: --scale fill fills 800 x 600 with the whole picture (RMSE $error against a smooth resize)"
echo "PASS: fullscreen with and without a window manager, and the filled window"
