#!/usr/bin/env bash
# Ending the game from each kind of wait: the window's close button (as a
# window manager sends it), the window destroyed by another program, SIGTERM
# and SIGINT. Each time the game must end,
# with status 0 and nothing on standard error. How fast it ends is a figure of
# bench/run; here the bound only catches a game that hangs on, in every build
# alike (a sanitizer build's leak check at exit takes a second or two).
# Usage: close_test.sh SKYHURLERS RULES_FILE
source "$(dirname "$0")/lib.sh" "$1" "$2"

hang_seconds=5

setup='xnAda\rBob\r 10\r0\r0\r1\r '
# name|keys|what to wait for|how to end
cases=(
    "title screen|||close"
    "yes/no prompt|x|key_wait 2|close"
    "instructions pager|xy|key_wait 3|close"
    "name editor|xn|key_wait 3|close"
    "speed editor|$setup|key_wait 12|close"
    "firing sound|${setup}0\r0\r|tone 250|close"
    "flight|${setup}100\r80\r|flight|close"
    "hit sound|${setup}0\r0\r|tone 200|close"
    "title screen, SIGTERM|||TERM"
    "flight, SIGINT|${setup}100\r80\r|flight|INT"
    "hit sound, SIGTERM|${setup}0\r0\r|tone 200|TERM"
    "title screen, window destroyed|||destroy"
    "flight, window destroyed|${setup}100\r80\r|flight|destroy"
)

# At least ten frames of a flight have been waited for since the last tone.
in_flight() {
    awk '/^tone / { frames = 0 } /^wait / && $3 - $2 < 20 { frames++ }
         END { exit !(frames >= 10) }' "$stats"
}

wait_for() {
    local what=$1 deadline=$((SECONDS + 30))
    case "$what" in
    "") wait_for_record key_wait 1 ;;
    key_wait*) wait_for_record key_wait "${what#key_wait }" ;;
    tone*)
        until grep -q "^tone [0-9.]* ${what#tone }\$" "$stats"; do
            game_running || fail "the game ended before: $what"
            [ $SECONDS -lt $deadline ] || fail "never came: $what"
            sleep 0.002
        done
        ;;
    flight)
        until in_flight; do
            game_running || fail "the game ended before the flight"
            [ $SECONDS -lt $deadline ] || fail "no flight"
            sleep 0.005
        done
        ;;
    esac
}

start_display
for entry in "${cases[@]}"; do
    IFS='|' read -r name keys what how <<<"$entry"
    start_game SDL_AUDIODRIVER=dummy
    wait_for_record key_wait 1
    focus_game
    [ -z "$keys" ] || type_keys "$keys"
    wait_for "$what"
    window=$(window_id)
    if [ "$how" = close ]; then
        asked=$(close_window "$window")
    elif [ "$how" = destroy ]; then
        # Another program destroys the window (xdotool's windowclose does).
        asked=$(now_ms)
        xdotool windowclose "$window"
    else
        asked=$(now_ms)
        kill -"$how" "$game_pid"
    fi
    wait_for_end "$asked" "$hang_seconds"
    [ "$end_status" = 0 ] || fail "$name: status $end_status"
    [ ! -s "$work/run/stderr" ] || fail "$name: it wrote: $(cat "$work/run/stderr")"
    echo "ok: $name ($how): ended in $end_ms ms"
done
echo "PASS: the game ends from every kind of wait"
