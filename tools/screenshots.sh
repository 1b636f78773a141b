#!/usr/bin/env bash
# Regenerates the README's pictures from one scripted match through the
# headless harness: the title screen, a field in flight, a hit with its taunt
# and the end screen. Never edit the PNGs by hand.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

cmake --preset release >/dev/null
cmake --build --preset release --target skyhurlers-headless -j "$(nproc)" >/dev/null
harness=$root/build/release/app/skyhurlers-headless

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp rules.txt "$work/"
cd "$work"

# Title, no instructions, names, gravity 10, drag 10, no wind, two falls.
# Fall 1: Ada fires 60 at 45 degrees, Bob drops a ball on himself.
# Fall 2: Ada fires again and Bob drops another ball on himself. Then the end
# screen and "n".
keys='x'
keys+='nAda\rBob\r 10\r10\r0\r2\r '
keys+='60\r45\r0\r0\r '
keys+='60\r45\r0\r0\r '
keys+=' n'
"$harness" --time 1994 --keys "$keys" --trace match.trace --snap snaps

# The snapshot taken at the n-th key wait is snaps/000n.png.
snap_at_wait() { printf 'snaps/%04d.png' "$1"; }
wait_number_after() { # the key wait that follows the first line matching $1
    awk -v pattern="$1" '
        /^getch/ { waits++ }
        !found && $0 ~ pattern { found = 1; next }
        found && /^getch/ { print waits; exit }' match.trace
}

out=$root/docs/screens
mkdir -p "$out"
cp "$(snap_at_wait 1)" "$out/title.png"
cp "$(snap_at_wait "$(wait_number_after '^outtextxy 320 240 ')")" "$out/hit.png"
cp "$(snap_at_wait "$(wait_number_after 'THANKS FOR PLAYING')")" "$out/end.png"

# A field in flight: the trace of the match up to the 50th frame of the first
# shot, drawn again by the harness.
awk '{ print } /^delay 15$/ && ++frames == 50 { exit }' match.trace > flight.trace
"$harness" --replay flight.trace --screenshot "$out/flight.png"

echo "wrote $(ls "$out" | tr '\n' ' ')"
