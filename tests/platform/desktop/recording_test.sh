#!/usr/bin/env bash
# Matches and pictures in the real window: F10 saves the picture the harness
# draws at that moment, in the pictures folder; a match kept with --record and
# played with --play (raced with F7) ends on the picture the harness ends on
# when it plays the same file, and a close stops a playback; every match is
# kept among the last ten in the state folder; a damaged file or one from
# another version is refused.
# Usage: recording_test.sh SKYHURLERS SKYHURLERS_HEADLESS RULES_FILE
source "$(dirname "$0")/lib.sh" "$1" "$3"
harness=$(realpath "$2")

keys_to_end_screen='xnAda\rBob\r 99\r0\r0\r1\r 0\r0\r '
home=$work/home
mkdir -p "$home/Pics" "$XDG_CONFIG_HOME" "$work/headless"
echo 'XDG_PICTURES_DIR="$HOME/Pics"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
cp "$rules_file" "$work/headless/rules.txt"
harness_in_scratch() { (cd "$work/headless" && "$harness" "$@"); }

# The newest picture in the pictures folder once there are $1 of them.
picture_number() {
    local count=$1
    for _ in $(seq 300); do
        [ "$(find "$home/Pics" -name 'skyhurlers-*.png' | wc -l)" -ge "$count" ] && break
        sleep 0.01
    done
    [ "$(find "$home/Pics" -name 'skyhurlers-*.png' | wc -l)" -ge "$count" ] ||
        fail "no picture number $count in $home/Pics"
    ls -t "$home/Pics"/skyhurlers-*.png | head -n 1
}

title_says() {
    local words=$1
    for _ in $(seq 300); do
        xdotool getwindowname "$(window_id)" | grep -qF -- "$words" && return 0
        sleep 0.02
    done
    fail "the title never said '$words' but '$(xdotool getwindowname "$(window_id)")'"
}

start_display

# F10 at the title screen, then a match kept with --record up to its end
# screen, where the window is closed.
harness_in_scratch --time 1 --keys '' --snap "$work/snaps"
game_binary_options=(--record "$work/kept.skym")
start_game HOME="$home" SDL_AUDIODRIVER=dummy
wait_for_record key_wait 1
focus_game
xdotool key F10
title=$(picture_number 1)
cmp "$title" "$work/snaps/0001.png" || fail "F10 saved $title, not the harness's title screen"
title_says "picture saved in $home/Pics/skyhurlers-"
# The note goes after its four seconds while the game just waits for a key.
for _ in $(seq 400); do
    [ "$(xdotool getwindowname "$(window_id)")" = Skyhurlers ] && break
    sleep 0.02
done
[ "$(xdotool getwindowname "$(window_id)")" = Skyhurlers ] ||
    fail "the note stays in the title: '$(xdotool getwindowname "$(window_id)")'"
type_keys "$keys_to_end_screen"
harness_in_scratch --time 1 --keys "$keys_to_end_screen" --trace "$work/typed.trace"
wait_for_record key_wait "$(($(grep -c '^getch' "$work/typed.trace") + 1))" 60
close_window >/dev/null
wait_for_end "$(now_ms)" 10
[ "$end_status" = 0 ] || fail "the recording game ended with status $end_status"
[ -s "$work/kept.skym" ] || fail "--record kept no match: $(cat "$work/run/stderr")"
[ -z "$(ls -A "$work/state" 2>/dev/null)" ] || fail "with --record the state folder stays empty"

# The harness plays it to the same end screen.
harness_in_scratch --match "$work/kept.skym" --trace "$work/played.trace" \
    --screenshot "$work/played.png"
[ "$(tail -n 1 "$work/played.trace")" = "end keys" ] || fail "the kept match did not play whole"
cmp <(grep '^getch' "$work/played.trace") <(grep '^getch' "$work/typed.trace") ||
    fail "the kept match plays otherwise than the keys typed"

# The window plays it, raced by F7 three times; at its end F10 saves the
# picture the harness ended on; ESC then stops.
game_binary_options=(--play "$work/kept.skym")
start_game HOME="$home" SDL_AUDIODRIVER=dummy
focus_game
xdotool key --delay 30 F7 F7 F7
title_says "the match is over"
xdotool key F10
last=$(picture_number 2)
cmp "$last" "$work/played.png" || fail "the played match ended on $last, not the harness's picture"
xdotool key Escape
wait_for_end "$(now_ms)" 10
[ "$end_status" = 0 ] || fail "the playback ended with status $end_status"

# Closing the window stops a playback at its own pace (a hang fails).
game_binary_options=(--play "$work/kept.skym")
start_game HOME="$home" SDL_AUDIODRIVER=dummy
wait_for_record key_wait 2
wait_for_end "$(close_window)" 10
[ "$end_status" = 0 ] || fail "the closed playback ended with status $end_status"

# Without --record the match is kept among the last ten; the oldest go.
mkdir -p "$work/state/skyhurlers"
for day in 01 02 03 04 05 06 07 08 09 10 11 12; do
    cp "$work/kept.skym" "$work/state/skyhurlers/match-200001${day}-000000-01.skym"
done
game_binary_options=()
start_game HOME="$home" SDL_AUDIODRIVER=dummy
wait_for_record key_wait 1
focus_game
type_keys 'x'
wait_for_record key_wait 2
close_window >/dev/null
wait_for_end "$(now_ms)" 10
kept=$(ls "$work/state/skyhurlers")
[ "$(echo "$kept" | wc -l)" = 10 ] || fail "the state folder holds $(echo "$kept" | wc -l) files"
echo "$kept" | grep -q "^match-20000103-" && fail "the oldest matches were not removed"
newest=$(echo "$kept" | tail -n 1)
harness_in_scratch --match "$work/state/skyhurlers/$newest" --trace "$work/newest.trace"
[ "$(grep -c '^getch' "$work/newest.trace")" = 1 ] || fail "the kept match is not the one played"

# Files that cannot be played: one line, status 2, no window.
printf 'hello, world' >"$work/garbage.skym"
python3 - "$work/kept.skym" "$work/other.skym" <<'PYTHON'
import sys, zlib
data = bytearray(open(sys.argv[1], "rb").read()[:-4])
data[6:9] = b"0.9"  # the game version, after the magic, the format and its length
data += zlib.crc32(data).to_bytes(4, "little")
open(sys.argv[2], "wb").write(data)
PYTHON
for bad in garbage:"not a match file" other:"version 0.9"; do
    name=${bad%%:*} words=${bad#*:}
    status=0
    "$game_binary" --play "$work/$name.skym" >"$work/out" 2>"$work/err" || status=$?
    [ "$status" = 2 ] || fail "--play $name.skym ended with status $status"
    [ "$(wc -l <"$work/err")" = 1 ] && grep -qF "$words" "$work/err" ||
        fail "--play $name.skym said: $(cat "$work/err")"
done
echo "PASS: F10 pictures, a kept match played back to the harness's picture, the last ten kept"
