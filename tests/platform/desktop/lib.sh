# Shared by the desktop tests: a virtual X screen, the game started on it in a
# scratch folder, its timing records (SKYHURLERS_STATS) to know what it waits
# for, keys typed with xdotool, and a close as a window manager sends it.
# Usage: source lib.sh SKYHURLERS_BINARY RULES_FILE
set -euo pipefail

game_binary=$(realpath "$1")
rules_file=$(realpath "$2")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
xvfb_pid=
wm_pid=
game_pid=
keep_work=

# A failed test keeps its folder (pictures, records, output) for a look.
fail() {
    echo "FAIL: $*" >&2
    echo "kept for inspection: $work" >&2
    keep_work=1
    exit 1
}

cleanup() {
    if [ -n "$game_pid" ] && game_running; then
        kill -KILL "$game_pid" 2>/dev/null || true
    fi
    stop_window_manager
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    [ -n "$keep_work" ] || rm -rf "$work"
}
trap cleanup EXIT

# A screen of its own (800 x 600 unless $1 says WIDTHxHEIGHT), on the first
# free display number.
start_display() {
    command -v Xvfb >/dev/null || fail "Xvfb is not installed"
    exec 9>"$work/display"
    Xvfb -displayfd 9 -screen 0 "${1:-800x600}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec 9>&-
    local tries=0
    until [ -s "$work/display" ]; do
        tries=$((tries + 1))
        [ $tries -lt 500 ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
        sleep 0.01
    done
    export DISPLAY=":$(head -n 1 "$work/display")"
}

# The window manager the tests use, on the display started last.
start_window_manager() {
    command -v openbox >/dev/null || fail "openbox is not installed"
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 500); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.01
    done
    fail "openbox did not start: $(cat "$work/openbox.log")"
}

stop_window_manager() {
    [ -n "$wm_pid" ] || return 0
    kill "$wm_pid" 2>/dev/null || true
    wait "$wm_pid" 2>/dev/null || true
    wm_pid=
}
stop_display() {
    stop_window_manager
    kill "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
}

# In a sanitizer build the leak check at exit stays on; only what the system's
# own libraries keep is suppressed.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0:suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/leaks.supp"

# The instructions start_game puts in the game's folder; empty: none there.
game_rules=$rules_file
# The game's remembered settings and the matches it keeps stay in the test's folder.
export XDG_CONFIG_HOME="$work/config"
export XDG_STATE_HOME="$work/state"
# Options start_game gives the game.
game_binary_options=()

# Starts the game in a fresh folder with the instructions; extra arguments are
# arguments for env (NAME=VALUE, -u NAME).
start_game() {
    rm -rf "$work/run"
    mkdir "$work/run"
    [ -z "$game_rules" ] || cp "$game_rules" "$work/run/rules.txt"
    stats="$work/run/stats"
    : >"$stats"
    (cd "$work/run" && exec env "$@" SKYHURLERS_STATS="$stats" "$game_binary" \
        ${game_binary_options[@]+"${game_binary_options[@]}"} >"$work/run/stdout" 2>"$work/run/stderr") &
    game_pid=$!
}

# The game is still running (an ended one stays a zombie until it is waited for).
game_running() {
    local state
    state=$(awk '{print $3}' "/proc/$game_pid/stat" 2>/dev/null || true)
    [ -n "$state" ] && [ "$state" != Z ]
}

# Waits until the records hold at least $2 lines starting with $1.
wait_for_record() {
    local word=$1 count=$2 seconds=${3:-30}
    local deadline=$((SECONDS + seconds))
    while [ "$(grep -c "^$word " "$stats" || true)" -lt "$count" ]; do
        game_running || fail "the game ended before $count '$word' records"
        [ $SECONDS -lt $deadline ] || fail "no $count '$word' records after $seconds s"
        sleep 0.005
    done
}

# Bounded by time, not by tries: on a loaded machine one xdotool call can take
# long, and a sanitizer build maps its window late.
window_id() {
    local id="" deadline=$((SECONDS + 30))
    while :; do
        id=$(xdotool search --name '^Skyhurlers( \(muted\))?( - .*)?$' 2>/dev/null | head -n 1 || true)
        [ -n "$id" ] && break
        [ $SECONDS -lt $deadline ] || break
        sleep 0.01
    done
    [ -n "$id" ] || fail "no window named Skyhurlers within 30 s"
    echo "$id"
}

# Types keys written as the headless harness takes them: \r is ENTER.
type_keys() {
    local keys=$1 chunk
    while [ -n "$keys" ]; do
        chunk=${keys%%\\r*}
        [ -n "$chunk" ] && xdotool type --delay 20 -- "$chunk"
        if [ "$chunk" != "$keys" ]; then
            xdotool key --delay 20 Return
            keys=${keys#*\\r}
        else
            keys=""
        fi
    done
}

# Closes the window $1 (default: the game's); prints when, as now_ms does.
close_window() {
    python3 "$here/close_window.py" "${1:-$(window_id)}"
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Waits for the game to end, at most $2 seconds from the moment $1 (as now_ms
# gives it); sets end_status and end_ms, the milliseconds since $1.
wait_for_end() {
    local since=$1 seconds=${2:-10}
    while game_running; do
        [ $(($(now_ms) - since)) -lt $((seconds * 1000)) ] ||
            fail "the game still runs $seconds s on"
        sleep 0.002
    done
    end_ms=$(($(now_ms) - since))
    end_status=0
    wait "$game_pid" || end_status=$?
    game_pid=
}

# Gives the game's window the keyboard (there is no window manager to do it).
focus_game() {
    local id
    id=$(window_id)
    xdotool mousemove --window "$id" 320 240
    xdotool windowfocus "$id"
}

# Captures the X window $1 (an id, or root for the whole screen) until it
# equals the PNG $2 (the game is waiting for a key, so the picture only needs
# the X server to catch up); saves the last capture as $3. Fails when the
# pictures never agree.
expect_capture_shows() {
    local window=$1 expected=$2 capture=$3 differing=""
    for _ in $(seq 30); do
        import -window "$window" "$capture"
        differing=$(compare -metric AE "$capture" "$expected" null: 2>&1 || true)
        [ "$differing" = 0 ] && return 0
        sleep 0.1
    done
    fail "$capture differs from $expected in $differing pixels"
}

# The game's window until it equals the PNG $1; the last capture as $2.
expect_window_shows() {
    expect_capture_shows "$(window_id)" "$1" "$2"
}
