#!/usr/bin/env bash
# A whole one-fall match typed into the real window: the instructions shown,
# two names, gravity 99, drag 0, wind 0, one fall; player 1 fires speed 0 at
# angle 0 and so drops the ball on its own launcher; "n" to play again. The
# title and end screens must be pixel for pixel the harness's pictures of the
# same moments, and the game must end with status 0.
# Usage: match_test.sh SKYHURLERS SKYHURLERS_HEADLESS RULES_FILE
source "$(dirname "$0")/lib.sh" "$1" "$3"
harness=$(realpath "$2")

# Typed ahead up to the end screen; there a space, then "n" to "Play again? ".
keys_to_end_screen='xy\r\r\rAda\rBob\r 99\r0\r0\r1\r 0\r0\r '

mkdir "$work/headless"
cp "$rules_file" "$work/headless/rules.txt"
(cd "$work/headless" && "$harness" --time 1 --keys "${keys_to_end_screen} n" \
    --snap "$work/snaps" --trace "$work/trace")
[ "$(tail -n 1 "$work/trace")" = "end return" ] || fail "the harness's match did not end"
key_waits=$(grep -c '^getch' "$work/trace")
end_screen=$((key_waits - 1)) # the last wait is "Play again? "

start_display
start_game SDL_AUDIODRIVER=dummy
wait_for_record key_wait 1
focus_game
expect_window_shows "$work/snaps/0001.png" "$work/title.png"

type_keys "$keys_to_end_screen"
wait_for_record key_wait "$end_screen" 60
expect_window_shows "$work/snaps/$(printf %04d "$end_screen").png" "$work/end.png"

type_keys ' n'
wait_for_end "$(now_ms)" 10
[ "$end_status" = 0 ] || fail "the game ended with status $end_status: $(cat "$work/run/stderr")"
[ "$(grep -c '^key_wait ' "$stats")" = "$key_waits" ] ||
    fail "the game waited for $(grep -c '^key_wait ' "$stats") keys, the harness for $key_waits"
echo "PASS: a whole match in the window, title and end screens as the harness draws them"
