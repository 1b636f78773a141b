#!/usr/bin/env bash
# Where the window opens, with no window manager and with one (openbox): a
# remembered place is the window's inside, kept through ten starts without
# creeping; every window, frame included, stands whole on the screen; a
# fullscreen or maximised window on a laptop's 1366 x 768 fills it (sharp
# filter), unless --whole keeps a whole multiple.
# Usage: window_place_test.sh SKYHURLERS RULES_FILE
source "$(dirname "$0")/lib.sh" "$1" "$2"
settings=$XDG_CONFIG_HOME/skyhurlers/settings.ini

# The window's inside: X Y WIDTH HEIGHT.
inside() {
    xwininfo -id "$(window_id)" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
        /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
}

# The frame around it: LEFT RIGHT TOP BOTTOM (all 0 without a window manager).
frame() {
    local extents
    extents=$(xprop -id "$(window_id)" _NET_FRAME_EXTENTS 2>/dev/null | grep -o '[0-9, ]*$' | tr -d ,)
    echo "${extents:-0 0 0 0}"
}

# Fails unless the window and its frame lie within the screen $1 x $2.
expect_whole_on_screen() {
    local screen_w=$1 screen_h=$2 what=$3 x y w h left right top bottom
    read -r x y w h <<<"$(inside)"
    read -r left right top bottom <<<"$(frame)"
    [ $((x - left)) -ge 0 ] && [ $((y - top)) -ge 0 ] &&
        [ $((x + w + right)) -le "$screen_w" ] && [ $((y + h + bottom)) -le "$screen_h" ] ||
        fail "$what: the window $w x $h at $x,$y with frame $left $right $top $bottom leaves the screen"
}

# Captures the window; prints the colour of its pixel $1,$2.
pixel_of_window() {
    import -window "$(window_id)" "$work/capture.png"
    convert "$work/capture.png" -format "%[pixel:p{$1,$2}]" info:
}

for manager in none openbox; do
    start_display 1920x1080
    [ "$manager" = none ] || start_window_manager
    rm -rf "$XDG_CONFIG_HOME"
    mkdir -p "$(dirname "$settings")"
    printf 'x=100\ny=60\n' >"$settings"
    for start in $(seq 10); do
        start_game SDL_AUDIODRIVER=dummy
        wait_for_record key_wait 1
        read -r x y w h <<<"$(inside)"
        [ "$x $y" = "100 60" ] || fail "$manager, start $start: the window opened at $x,$y"
        expect_whole_on_screen 1920 1080 "$manager, start $start"
        wait_for_end "$(close_window)" 10
        grep -qx x=100 "$settings" && grep -qx y=60 "$settings" ||
            fail "$manager, start $start: the place became $(grep -E '^[xy]=' "$settings" | tr '\n' ' ')"
    done
    echo "ok: $manager: ten starts at the same place, $w x $h"

    # A place that would push the grown window off the bottom is moved up.
    printf 'x=100\ny=700\n' >"$settings"
    start_game SDL_AUDIODRIVER=dummy
    wait_for_record key_wait 1
    expect_whole_on_screen 1920 1080 "$manager, a place near the bottom"
    wait_for_end "$(close_window)" 10
    stop_display

    # A laptop's screen: --scale fill and the first window stand whole on it.
    start_display 1366x768
    [ "$manager" = none ] || start_window_manager
    for options in "" "--scale fill"; do
        rm -rf "$XDG_CONFIG_HOME"
        # shellcheck disable=SC2206
        game_binary_options=($options)
        start_game SDL_AUDIODRIVER=dummy
        wait_for_record key_wait 1
        expect_whole_on_screen 1366 768 "$manager, 1366 x 768, options '$options'"
        wait_for_end "$(close_window)" 10
    done
    # Fullscreen there: a whole multiple (one) would leave 288 of 768 rows
    # black, so the picture fills 1024 x 768; --whole keeps it 640 x 480.
    # The title screen's picture is black at its top left; the name prompt's
    # sky is not.
    for options in "--fullscreen" "--fullscreen --whole"; do
        rm -rf "$XDG_CONFIG_HOME"
        # shellcheck disable=SC2206
        game_binary_options=($options)
        start_game SDL_AUDIODRIVER=dummy
        wait_for_record key_wait 1
        focus_game
        type_keys 'xnAda\rBob\r 10\r0\r0\r1\r '
        wait_for_record key_wait 12
        sleep 0.3
        colour=$(pixel_of_window 200 20)
        if [ "$options" = --fullscreen ]; then
            [ "$colour" != "srgb(0,0,0)" ] || fail "$manager: fullscreen on 1366 x 768 is not filled"
        else
            [ "$colour" = "srgb(0,0,0)" ] || fail "$manager: --whole filled the screen ($colour)"
        fi
        wait_for_end "$(close_window)" 10
    done
    game_binary_options=()
    if [ "$manager" != none ]; then
        # Maximised by the window manager, the same as fullscreen.
        rm -rf "$XDG_CONFIG_HOME"
        start_game SDL_AUDIODRIVER=dummy
        wait_for_record key_wait 1
        focus_game
        type_keys 'xnAda\rBob\r 10\r0\r0\r1\r '
        wait_for_record key_wait 12
        python3 "$here/maximise_window.py" "$(window_id)"
        for _ in $(seq 50); do
            read -r x y w h <<<"$(inside)"
            [ "$w" -ge 1300 ] && [ "$(pixel_of_window 200 20)" != "srgb(0,0,0)" ] && break
            sleep 0.1
        done
        [ "$w" -ge 1300 ] || fail "the window manager did not maximise the window: $w x $h"
        [ "$(pixel_of_window 200 20)" != "srgb(0,0,0)" ] ||
            fail "maximised on 1366 x 768, the window is not filled"
        wait_for_end "$(close_window)" 10
    fi
    stop_display
    echo "ok: $manager: 1366 x 768 whole on screen, fullscreen (and maximised) filled unless --whole"
done
echo "PASS: the window's place and size"
