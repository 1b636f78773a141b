#!/usr/bin/env bash
# The speaker, recorded by SDL's disk audio driver through one shot that lands
# on the firing launcher: the firing tones, the landing's and the hit's runs,
# and their loudness.
# Usage: sound_test.sh SKYHURLERS SKYHURLERS_HEADLESS RULES_FILE
source "$(dirname "$0")/lib.sh" "$1" "$3"
harness=$(realpath "$2")

# No instructions, two names, gravity 99, drag 0, wind 0, one fall; speed 0 at
# angle 0. The next key wait comes after the hit.
keys='xnAda\rBob\r 99\r0\r0\r1\r 0\r0\r'
mkdir "$work/headless"
cp "$rules_file" "$work/headless/rules.txt"
(cd "$work/headless" && "$harness" --time 1 --keys "$keys" --trace "$work/trace")
after_hit=$(($(grep -c '^getch' "$work/trace") + 1))

start_display
start_game SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw"
wait_for_record key_wait 1
focus_game
type_keys "$keys"
wait_for_record key_wait "$after_hit" 60
wait_for_end "$(close_window)" 10
[ "$end_status" = 0 ] || fail "the game ended with status $end_status"

read -r _ rate channels _ < <(grep '^audio ' "$stats") || fail "no sound device was opened"
python3 "$here/tones.py" "$work/sound.raw" "$rate" "$channels" || fail "the sound is not as it should be"

# As loud as the browser's speaker: 0.24 of full scale at the full volume.
peak=$(python3 -c 'import array, sys
samples = array.array("f", open(sys.argv[1], "rb").read())
print("%.3f" % max(abs(value) for value in samples))' "$work/sound.raw")
awk -v p="$peak" 'BEGIN { exit !(p >= 0.22 && p <= 0.25) }' || fail "the sound peaks at $peak, not 0.24"
echo "ok: the sound peaks at $peak of full scale, as in the browser"
echo "PASS: the firing, landing and hit sounds, in order, on time and as loud as in the browser"
