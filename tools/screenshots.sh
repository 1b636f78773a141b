#!/usr/bin/env bash
# Regenerates the README's pictures from one scripted match through the
# headless harness: the title screen, a field in flight, a hit with its taunt
# and the end screen, and the moving picture of one shot. Never edit them by hand.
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

# One shot as a moving picture: the same match's first fall up to Bob's turn,
# kept as a match file, then typed again at a person's pace: the setup at
# once, Ada's speed and angle a key every quarter second, and Bob's turn held
# for two seconds by a key the speed editor ignores.
shot_keys='xnAda\rBob\r 10\r10\r0\r2\r 60\r45\r'
"$harness" --time 1994 --keys "$shot_keys" --record setup.skym --trace setup.trace
settled=$(awk '/^getch/ { since = 0; next } /^delay/ { since += $2 } END { print since }' setup.trace)
python3 - setup.skym shot.skym "$settled" <<'PYTHON'
# Reads a match file (docs/recordings.md), gives its last six keys (Ada's
# shot) a typing pace and adds one ignored key after the flight, writes it back.
import sys, zlib

def varint(data, pos):
    value = shift = 0
    while True:
        byte = data[pos]; pos += 1
        value |= (byte & 0x7F) << shift; shift += 7
        if byte < 0x80:
            return value, pos

def put(value):
    out = bytearray()
    while value >= 0x80:
        out.append(value & 0x7F | 0x80); value >>= 7
    out.append(value)
    return bytes(out)

source, target, settled = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = open(source, "rb").read()
pos = 4
_, pos = varint(data, pos)                      # format
length, pos = varint(data, pos); pos += length  # game version
_, pos = varint(data, pos)                      # clock value
header = data[:pos]
count, pos = varint(data, pos)
keys, at = [], 0
for _ in range(count):
    code, pos = varint(data, pos); gap, pos = varint(data, pos)
    at += gap; keys.append([at, code])
start = keys[-6][0] + 800
for i, key in enumerate(keys[-6:]):
    key[0] = start + 250 * i
keys.append([keys[-1][0] + settled + 2000, ord("z")])
body, before = bytearray(header + put(len(keys))), 0
for at, code in keys:
    body += put(code) + put(at - before); before = at
body += zlib.crc32(body).to_bytes(4, "little")
open(target, "wb").write(body)
PYTHON
"$harness" --match shot.skym --gif "$out/shot.gif"

echo "wrote $(ls "$out" | tr '\n' ' ')"
