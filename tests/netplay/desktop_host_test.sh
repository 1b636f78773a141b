#!/usr/bin/env bash
# The desktop game hosts a room on a loopback address (--host --bind ADDRESS
# --port 0), playing in it itself with no socket to itself, both players at its
# keyboard (--seats both): the window's players type a one-fall match while a
# headless client watches (muted, the title keeps the room's codes), and a
# headless player who tries to join is told the room has both its players. At
# the end screen the window shows what the headless watcher drew, and closing
# the window ends the host with status 0, keeping the match (--record) as a
# file the harness plays alone to the same picture.
# Usage: desktop_host_test.sh SKYHURLERS SKYHURLERS_HEADLESS RULES_FILE ADDRESS
source "$(dirname "$0")/../platform/desktop/lib.sh" "$1" "$3"
harness=$(realpath "$2")
bind=$4
case "$bind" in *:*) join_host="[$bind]" ;; *) join_host=$bind ;; esac

# The window's title names the room once it is made.
window_id() {
    local id=""
    for _ in $(seq 500); do
        id=$(xdotool search --name '^Skyhurlers' 2>/dev/null | head -n 1 || true)
        [ -n "$id" ] && break
        sleep 0.01
    done
    [ -n "$id" ] || fail "no Skyhurlers window"
    echo "$id"
}

keys=(x n A d a '\r' B o b '\r' ' ' 9 9 '\r' 0 '\r' 0 '\r' 1 '\r' ' ' 0 '\r' 0 '\r' ' ')
script=$(printf '%s' "${keys[@]}")

start_display
mkdir "$work/run" "$work/friend"
cp "$rules_file" "$work/run/rules.txt"
cp "$rules_file" "$work/friend/rules.txt"
stats="$work/run/stats"
: >"$stats"
(cd "$work/run" && exec env SDL_AUDIODRIVER=dummy SKYHURLERS_STATS="$stats" "$game_binary" \
    --host --seats both --bind "$bind" --port 0 --record "$work/run/hosted.skym" \
    >"$work/run/stdout" 2>"$work/run/stderr") &
game_pid=$!

for _ in $(seq 1000); do
    grep -q 'join code' "$work/run/stdout" 2>/dev/null && break
    game_running || fail "the host ended: $(cat "$work/run/stderr")"
    sleep 0.01
done
port=$(sed -n "s/.*hosting on $bind port \([0-9]*\).*/\1/p" "$work/run/stdout")
code=$(sed -n 's/.*join code \([0-9A-Z]*\),.*/\1/p' "$work/run/stdout")
watch=$(sed -n 's/.*watch code \([0-9A-Z]*\)$/\1/p' "$work/run/stdout")
[ -n "$port" ] && [ -n "$code" ] && [ -n "$watch" ] || fail "no port and code in: $(cat "$work/run/stdout")"
grep -q "every interface" "$work/run/stdout" && fail "--bind $bind still says every interface"

third=0
(cd "$work/friend" && "$harness" --join "$join_host:$port" "${code,,}" --keys x) \
    >/dev/null 2>"$work/friend/third" || third=$?
[ "$third" != 0 ] && grep -q "both its players" "$work/friend/third" ||
    fail "a third player was not turned away: $(cat "$work/friend/third")"
(cd "$work/friend" && exec "$harness" --watch "$join_host:$port" "$watch" --stop-after "${#keys[@]}" \
    --screenshot "$work/friend/end.png" >"$work/friend/stdout" 2>"$work/friend/stderr") &
friend_pid=$!

wait_for_record key_wait 1
focus_game
title=$(xdotool getwindowname "$(window_id)")
case "$title" in *"join $code"*) ;; *) fail "the title does not name the room: $title" ;; esac
# Muting says so in the title and keeps the room's codes there.
xdotool key --window "$(window_id)" F12
for _ in $(seq 200); do
    title=$(xdotool getwindowname "$(window_id)")
    case "$title" in *muted*) break ;; esac
    sleep 0.01
done
case "$title" in *muted*"join $code"*) ;; *) fail "muted, the title says: $title" ;; esac

for ((position = 0; position < ${#keys[@]}; position += 1)); do
    wait_for_record key_wait $((position + 1))
    type_keys "${keys[position]}"
done
wait_for_record key_wait $((${#keys[@]} + 1))
friend_status=0
wait "$friend_pid" || friend_status=$?
[ "$friend_status" = 0 ] || fail "the headless watcher ended with $friend_status: $(cat "$work/friend/stderr")"
expect_window_shows "$work/friend/end.png" "$work/window-end.png"

since=$(close_window)
wait_for_end "$since" 10
[ "$end_status" = 0 ] || fail "the host ended with status $end_status: $(cat "$work/run/stderr")"
(cd "$work/run" && "$harness" --match hosted.skym --screenshot alone.png) ||
    fail "the hosted match's file did not play alone"
cmp -s "$work/run/alone.png" "$work/friend/end.png" ||
    fail "the hosted match's file plays to another picture than the room's"
echo "PASS: a match typed from a window hosting on $bind in both seats and a headless watcher, the end screens and the kept match's equal"
