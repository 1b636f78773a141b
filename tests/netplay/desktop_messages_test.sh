#!/usr/bin/env bash
# What the windows of a network game say over the picture, under Xvfb on
# 127.0.0.1: the host waits for its friend, hears the friend join with a code
# typed in lower case with dashes, leave and join again (named as typed at
# the name prompt); a watcher hears the same and, when the host quits, the
# friend and the watcher are told so and wait for a key; a join with a wrong code, a refused connection and a host
# on a port in use open their windows with the reason until a key or a close;
# a watcher whose host is killed counts down its reconnect pause. Each message
# is checked in the game's records (the text it asked for) and in a capture
# (its box drawn over the top of the picture); once they are gone the host's
# window equals a headless watcher's picture of the same moment, so the game's
# own picture never held them. F10 saves a picture in a network game too.
# SHOTS=FOLDER keeps the captures there.
# Usage: desktop_messages_test.sh SKYHURLERS SKYHURLERS_HEADLESS RULES_FILE
source "$(dirname "$0")/../platform/desktop/lib.sh" "$1" "$3"
harness=$(realpath "$2")
export HOME="$work/home" SDL_AUDIODRIVER=dummy
mkdir -p "$HOME"

pids=()
stop_all() {
    for pid in "${pids[@]}"; do
        kill -KILL "$pid" 2>/dev/null || true
    done
    cleanup
}
trap stop_all EXIT

# start NAME X Y ARGS...: a desktop game in its own folder with its window at
# X, Y (so no window hides another), its records in $work/NAME/stats.
start() {
    local name=$1
    mkdir -p "$work/$name/config/skyhurlers"
    printf 'scale=1\nx=%s\ny=%s\n' "$2" "$3" >"$work/$name/config/skyhurlers/settings.ini"
    shift 3
    cp "$rules_file" "$work/$name/rules.txt"
    : >"$work/$name/stats"
    (cd "$work/$name" && exec env SKYHURLERS_STATS="$work/$name/stats" \
        XDG_CONFIG_HOME="$work/$name/config" XDG_STATE_HOME="$work/$name/state" \
        "$game_binary" "$@" >"$work/$name/stdout" 2>"$work/$name/stderr") &
    eval "pid_$name=$!"
    pids+=($!)
}
pid_of() { eval "echo \$pid_$1"; }
running() {
    local state
    state=$(awk '{print $3}' "/proc/$(pid_of "$1")/stat" 2>/dev/null || true)
    [ -n "$state" ] && [ "$state" != Z ]
}
window_of() {
    local id=""
    for _ in $(seq 500); do
        id=$(xdotool search --all --pid "$(pid_of "$1")" --name '^Skyhurlers' 2>/dev/null | head -n 1 || true)
        [ -n "$id" ] && break
        sleep 0.01
    done
    [ -n "$id" ] || fail "no window of $1: $(cat "$work/$1/stderr")"
    echo "$id"
}
# wait_for NAME PATTERN [SECONDS]: a line of NAME's records matches PATTERN.
wait_for() {
    local deadline=$((SECONDS + ${3:-15}))
    until grep -q -- "$2" "$work/$1/stats"; do
        [ $SECONDS -lt $deadline ] || fail "$1 never recorded '$2': $(grep message "$work/$1/stats" || true)"
        sleep 0.01
    done
}
key_waits() { grep -c '^key_wait ' "$work/$1/stats" || true; }
wait_key_waits() {
    local deadline=$((SECONDS + 15))
    until [ "$(key_waits "$1")" -ge "$2" ]; do
        running "$1" || fail "$1 ended: $(cat "$work/$1/stderr")"
        [ $SECONDS -lt $deadline ] || fail "$1 made no $2 key waits"
        sleep 0.01
    done
}
# wait_end NAME: NAME's program ends within 10 s; sets status.
wait_end() {
    local deadline=$((SECONDS + 10))
    while running "$1"; do
        [ $SECONDS -lt $deadline ] || fail "$1 still runs"
        sleep 0.01
    done
    status=0
    wait "$(pid_of "$1")" || status=$?
}
type_into() {
    local id
    id=$(window_of "$1")
    xdotool mousemove --window "$id" 320 240
    xdotool windowfocus "$id"
    shift
    type_keys "$@"
}
# The message box's fill (EGA blue) covers much of the top rows in a
# capture, and none of them without a message.
box_pixels() {
    convert "$1" -crop 640x40+0+0 +repage -fill white -opaque '#0000AA' -fill black \
        +opaque white -format '%[fx:int(mean*w*h+0.5)]' info:
}
# shot NAME PICTURE: captures NAME's window, with a message drawn over it.
shot() {
    local capture="$work/$2.png" count=0
    for _ in $(seq 50); do
        import -window "$(window_of "$1")" "$capture"
        count=$(box_pixels "$capture")
        [ "$count" -gt 1000 ] && break
        sleep 0.05
    done
    [ "$count" -gt 1000 ] || fail "$2: no message drawn over $1's picture ($count pixels of its box)"
    [ -z "${SHOTS:-}" ] || cp "$capture" "$SHOTS/$2.png"
}

start_display 1980x1000

# The host, alone, waits for its friend.
start host 0 0 --host --bind 127.0.0.1 --port 0
wait_for host '^message [0-9.]* room waiting for your friend$'
wait_key_waits host 1
port=$(sed -n 's/.*hosting on 127.0.0.1 port \([0-9]*\).*/\1/p' "$work/host/stdout")
code=$(sed -n 's/.*join code \([0-9A-Z]*\),.*/\1/p' "$work/host/stdout")
watch=$(sed -n 's/.*watch code \([0-9A-Z]*\).*/\1/p' "$work/host/stdout")
[ -n "$port" ] && [ -n "$code" ] && [ -n "$watch" ] || fail "no port and codes: $(cat "$work/host/stdout")"
shot host overlay-waiting

# F10 saves the picture, as F1's list says.
xdotool key --window "$(window_of host)" F10
for _ in $(seq 1000); do
    ls "$HOME"/skyhurlers-*.png >/dev/null 2>&1 && break
    sleep 0.01
done
ls "$HOME"/skyhurlers-*.png >/dev/null 2>&1 || fail "F10 saved no picture in a network game"

# The host types its name; the friend joins with the code in lower case and
# in groups, and is player 2 until they type theirs.
type_into host 'xnAnn\r'
wait_key_waits host 7
lower=$(echo "$code" | tr 'A-Z' 'a-z')
start friend 660 0 --join "127.0.0.1:$port" "${lower:0:4}-${lower:4:4} ${lower:8}"
wait_key_waits friend 1
wait_for host '^message [0-9.]* news player 2 joined$'
wait_for host '^message_gone [0-9.]* room$'
shot host overlay-joined
type_into friend 'Bob\r'
wait_key_waits host 11
[ "$(grep -c '^message [0-9.]* room' "$work/friend/stats" || true)" = 0 ] ||
    fail "the friend was told: $(grep message "$work/friend/stats")"

# Once the notice has gone the host's window is the game's own picture: what
# a headless watcher draws at the same key.
"$harness" --watch "127.0.0.1:$port" "$watch" --stop-after 10 --screenshot "$work/room.png" \
    >"$work/watch.out" 2>&1 || fail "the headless watcher: $(cat "$work/watch.out")"
for _ in $(seq 100); do
    import -window "$(window_of host)" "$work/host-after.png"
    [ "$(compare -metric AE "$work/host-after.png" "$work/room.png" null: 2>&1 || true)" = 0 ] && break
    sleep 0.1
done
[ "$(compare -metric AE "$work/host-after.png" "$work/room.png" null: 2>&1 || true)" = 0 ] ||
    fail "with its messages gone the host's window is not the room's picture"

start watcher 1320 0 --watch "127.0.0.1:$port" "$watch"
wait_key_waits watcher 1

# The friend leaves: the host and the watcher wait for them to come back.
python3 "$here/close_window.py" "$(window_of friend)" >/dev/null
left_at=$SECONDS
wait_end friend
[ "$status" = 0 ] || fail "the friend ended with $status"
wait_for host '^message [0-9.]* room Bob left — waiting for them to come back$'
wait_for watcher '^message [0-9.]* room Bob left — waiting for them to come back$'
shot host overlay-left

# A wrong code opens the window with the reason, until a key.
start stranger 0 500 --join "127.0.0.1:$port" ABCDEFGHJKMN
wait_for stranger '^message [0-9.]* room cannot join: no such room |  | press a key to close the window$'
shot stranger overlay-no-room
sleep 0.3
running stranger || fail "the window with the reason closed by itself"
xdotool key --window "$(window_of stranger)" Escape
wait_end stranger
[ "$status" = 1 ] || fail "a refused join ended with $status"
grep -q "no room has that code" "$work/stranger/stderr" || fail "stderr: $(cat "$work/stranger/stderr")"

# A refused connection and a port in use say so too; ENTER or a close ends them.
start refused 0 500 --join 127.0.0.1:1 "$lower"
wait_for refused '^message [0-9.]* room cannot join: cannot reach the server | .* |  | press a key'
xdotool key --window "$(window_of refused)" Return
wait_end refused
[ "$status" = 1 ] || fail "a refused connection ended with $status"
start taken 0 500 --host --bind 127.0.0.1 --port "$port"
wait_for taken '^message [0-9.]* room cannot host the game | .* |  | press a key'
shot taken overlay-port-in-use
python3 "$here/close_window.py" "$(window_of taken)" >/dev/null
wait_end taken
[ "$status" = 1 ] || fail "a host on a port in use ended with $status"

# Once the room gives the seat away (after 5 s) the friend comes back, by name.
while [ $((SECONDS - left_at)) -le 5 ]; do sleep 0.1; done
start friend 660 0 --join "127.0.0.1:$port" "$lower"
wait_key_waits friend 1
wait_for host '^message [0-9.]* news Bob joined$'
shot host overlay-joined-by-name

# The host quits: the friend and the watcher are told and wait for a key.
python3 "$here/close_window.py" "$(window_of host)" >/dev/null
wait_end host
[ "$status" = 0 ] || fail "the host ended with $status: $(cat "$work/host/stderr")"
for each in friend watcher; do
    wait_for $each '^message [0-9.]* room the host ended the game |  | press a key'
done
shot friend overlay-host-ended
sleep 0.5
running friend && running watcher || fail "a window closed by itself after the host quit"
type_into watcher ' '
wait_end watcher
xdotool key --window "$(window_of friend)" Return
wait_end friend

# A host killed: its watcher counts the pause down before each try.
start host2 660 500 --host --bind 127.0.0.1 --port 0
wait_key_waits host2 1
port=$(sed -n 's/.*hosting on 127.0.0.1 port \([0-9]*\).*/\1/p' "$work/host2/stdout")
watch=$(sed -n 's/.*watch code \([0-9A-Z]*\).*/\1/p' "$work/host2/stdout")
start watcher2 1320 500 --watch "127.0.0.1:$port" "$watch"
wait_key_waits watcher2 1
kill -KILL "$pid_host2"
wait "$pid_host2" 2>/dev/null || true
wait_for watcher2 '^message [0-9.]* room connection lost, trying again ([12] s)$'
shot watcher2 overlay-lost
wait_for watcher2 '^message [0-9.]* room connection lost, trying again (2 s)$'
python3 "$here/close_window.py" "$(window_of watcher2)" >/dev/null
wait_end watcher2
echo "PASS: the network messages over the picture, for the host, a friend, watchers and a stranger"
