#!/usr/bin/env bash
# The computer player in the real window: bad choices give one line and
# status 2 before any window opens; two computers play a whole one-fall match
# by themselves at their typing pace, the person answering only the title, the
# questions, the settings and, at the end, "n" to play again.
# Usage: computer_test.sh SKYHURLERS RULES_FILE
source "$(dirname "$0")/lib.sh" "$1" "$2"

for bad in "--computer 3" "--computer" "--computer 1 --level tough" "--level hard"; do
    status=0
    # shellcheck disable=SC2086
    "$game_binary" $bad >"$work/out" 2>"$work/err" || status=$?
    [ "$status" = 2 ] || fail "'$bad' gave status $status"
    [ "$(wc -l <"$work/err")" = 1 ] || fail "'$bad' wrote: $(cat "$work/err")"
    grep -q '^skyhurlers: ' "$work/err" || fail "'$bad' wrote: $(cat "$work/err")"
done

start_display
game_binary_options=(--computer both --level hard)
start_game SDL_AUDIODRIVER=dummy
wait_for_record key_wait 1
focus_game
# Typed ahead: the computers' prompts leave the person's keys waiting.
type_keys 'xn10\r10\r2\r1\rn'
wait_for_end "$(now_ms)" 120
[ "$end_status" = 0 ] || fail "the game ended with status $end_status: $(cat "$work/run/stderr")"
waits=$(grep -c '^key_wait ' "$stats")
# Title, instructions, two names (11 and 11 keys), a notice, four numbers
# (9 keys), a notice, at least one shot (speed, angle), after the fall, the end
# screen and the play-again question.
[ "$waits" -ge 40 ] || fail "the game waited for only $waits keys"
echo "PASS: two computers played a whole match in the window; bad choices give status 2"
