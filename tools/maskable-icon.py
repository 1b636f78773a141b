#!/usr/bin/env python3
"""Makes the page's maskable icon (one a phone may cut to any shape): the
game's icon at half the size, in the middle of a square of the page's own
background colour, so that all of it lies inside the circle every mask keeps.
Reads and writes 8-bit RGBA PNG files, as the icon tool writes them.
Usage: tools/maskable-icon.py ICON.png SIZE OUT.png"""
import struct
import sys
import zlib

BACKGROUND = (0x10, 0x10, 0x14)
SIGNATURE = b"\x89PNG\r\n\x1a\n"


def chunks(data):
    at = len(SIGNATURE)
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        yield kind, data[at + 8:at + 8 + length]
        at += 12 + length


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def read_rgba(path):
    data = open(path, "rb").read()
    if not data.startswith(SIGNATURE):
        raise ValueError(f"{path} is not a PNG file")
    header, packed = None, b""
    for kind, body in chunks(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            packed += body
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour != 6 or interlace != 0:
        raise ValueError(f"{path} is not 8-bit RGBA without interlacing")
    raw = zlib.decompress(packed)
    stride = width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = previous[i]
            corner = previous[i - 4] if i >= 4 else 0
            line[i] = (line[i] + (0, left, up, (left + up) // 2, paeth(left, up, corner))[kind]) & 0xFF
        rows.append(line)
        previous = line
    return width, height, rows


def write_rgba(path, size, rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(SIGNATURE + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 4:
        print(__doc__.splitlines()[-1], file=sys.stderr)
        return 2
    width, height, icon = read_rgba(sys.argv[1])
    size = int(sys.argv[2])
    if width * 2 != size or height * 2 != size:
        print(f"the icon must be half of {size} pixels square", file=sys.stderr)
        return 2
    rows = [bytearray(BACKGROUND + (255,)) * size for _ in range(size)]
    offset = size // 4
    for y in range(height):
        for x in range(width):
            r, g, b, a = icon[y][x * 4:x * 4 + 4]
            at = (offset + x) * 4
            row = rows[offset + y]
            for i, value in enumerate((r, g, b)):
                row[at + i] = (value * a + row[at + i] * (255 - a)) // 255
    write_rgba(sys.argv[3], size, rows)
    return 0


if __name__ == "__main__":
    sys.exit(main())
