#!/usr/bin/env python3
"""Writes trace_fixture.txt: whole runs of the game (clock value, keys, which
instructions file) with the 64-bit FNV-1a hash of each run's trace, as the
harness given on the command line produces them. The fixture test replays
every run and expects the same hash, so any change that alters a trace shows.
Run it only to add runs: a changed hash of an existing run is a bug, not news.

    tests/app/make_trace_fixture.py build/release/app/skyhurlers-headless
"""
import os
import random
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO_RULES = os.path.join(HERE, "..", "..", "rules.txt")


def fnv1a64(data):
    h = 0xCBF29CE484222325
    for b in data:
        h ^= b
        h = (h * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return "%016x" % h


def escape(keys):
    out = []
    for b in keys:
        c = chr(b)
        if c == "\\":
            out.append("\\\\")
        elif c == "\r":
            out.append("\\r")
        elif c == "\b":
            out.append("\\b")
        elif c == "\t":
            out.append("\\t")
        elif b == 27:
            out.append("\\e")
        elif 33 <= b <= 126:
            out.append(c)
        else:
            out.append("\\x%02x" % b)
    return "".join(out)


def rules_variants():
    """Instructions files the pager must cope with, by name ("-": none at all)."""
    lines = ["Line %d of the rules, with some words to fill it." % i for i in range(1, 120)]
    return {
        "repo": open(REPO_RULES, "rb").read(),
        "empty": b"",
        "long-lines": (b"W" * 300 + b"\n") * 7 + b"tail without a newline",
        "many-pages": ("\n".join(lines) + "\n").encode(),
        "crlf": b"First line\r\nSecond line\r\n\r\nFourth\r\n",
        "bytes": bytes(range(256)) * 2,
        "no-newline": b"One line and no line end",
        "exact-page": ("row\n" * 20).encode(),
    }


def setup(name1=b"Ada", name2=b"Bob", gravity=b"10", drag=b"10", wind=b"1", falls=b"1",
          instructions=b"n"):
    return (b"x" + instructions + name1 + b"\r" + name2 + b"\r " + gravity + b"\r" + drag +
            b"\r" + wind + b"\r" + falls + b"\r ")


def shot(speed, angle):
    return str(speed).encode() + b"\r" + str(angle).encode() + b"\r"


def random_match(rng, falls, wind):
    keys = setup(b"Left", b"Right", str(rng.randint(1, 30)).encode(),
                 str(rng.randint(0, 40)).encode(), str(wind).encode(), str(falls).encode())
    for _ in range(falls):
        for _ in range(rng.randint(1, 7)):
            keys += shot(rng.randint(20, 200), rng.randint(10, 80))
        keys += shot(999, 0) + b" "
    return keys + b" n"


def runs():
    rng = random.Random(2026)
    r = []
    add = lambda name, time, keys, rules="repo": r.append((name, rules, time, keys))
    add("one-fall-match", 5, b"xnAda\rBob\r 99\r0\r0\r1\r 0\r0\r  n")
    add("title-only", 0, b"")
    add("title-then-out", 65535, b"q")
    add("clock-wraps", 65536 + 77, setup() + shot(60, 45) + shot(999, 0) + b"  n")
    add("no-falls", 12, setup(falls=b"0") + b" n")
    add("abandon-at-once", 13, setup() + shot(999, 45) + b"  n")
    add("abandon-speed-only", 14, setup() + b"999\r" + b"7\r" + b"  n")
    add("frame-cap-straight-up", 15, setup(gravity=b"0", drag=b"0", wind=b"0") + shot(500, 90) +
        shot(999, 0) + b"  n")
    add("sideways-off-screen", 16, setup(gravity=b"1", drag=b"0", wind=b"0") + shot(998, 1) +
        shot(999, 0) + b"  n")
    add("speed-zero-own-launcher", 17, setup(wind=b"0") + shot(0, 0) + b"  n")
    add("heavy-gravity", 18, setup(gravity=b"99", drag=b"99", wind=b"2") + shot(300, 60) +
        shot(999, 0) + b"  n")
    add("play-again-same-settings", 19, setup() + shot(999, 0) + b"  y y" + shot(999, 0) + b"  n")
    add("play-again-new-settings", 20, setup() + shot(999, 0) + b"  yn" +
        b"nCarl\rDee\r 5\r5\r2\r1\r " + shot(999, 0) + b"  n")
    add("yes-no-odd-keys", 21, setup() + shot(999, 0) + b"  qY\rN\x00n")
    add("instructions-repo", 22, b"xy" + b"\r" * 6 + b"Al\rBo\r")
    for i, (rules, enters) in enumerate([("empty", 2), ("long-lines", 6), ("many-pages", 12),
                                         ("crlf", 2), ("bytes", 8), ("no-newline", 2),
                                         ("exact-page", 3), ("-", 2)]):
        add("pager-" + (rules if rules != "-" else "missing"), 30 + i,
            b"xy" + b"x\r" * enters + b"Al\rBo\r", rules)
    add("pager-runs-out", 40, b"xyx", "many-pages")
    add("names-backspace", 41, b"xn\b\bAb\b\bCd\rE\b\bF\r ")
    add("names-too-long", 42, b"xn" + b"ABCDEFGHIJKLMNOPQRSTUVWXYZ\r" + b"0123456789abcdefghij\r ")
    add("names-control-bytes", 43, b"xn\x1b\t\x00\x7f\xff\xa0\r\t\t\r ")
    add("names-enter-first", 44, b"xn\r\rA\r\rB\r 1\r1\r1\r1\r ")
    add("numbers-odd-keys", 45, b"xnA\rB\r " + b"\r\ba1234\b\b9\r" + b"x\b00\r" + b"9\r" +
        b"12\r ")
    add("numbers-backspace-all", 46, b"xnA\rB\r " + b"5\b6\b7\r" + b"1\r1\r1\r " +
        b"12\b\b\b3\r45\r" + shot(999, 0) + b"  n")
    add("angle-large", 47, setup(wind=b"0") + shot(100, 999) + shot(100, 360) + shot(999, 0) +
        b"  n")
    add("wind-level-wraps", 48, setup(wind=b"5") + shot(80, 40) + shot(999, 0) + b"  n")
    add("nine-falls-abandoned", 49, setup(falls=b"9") + (shot(999, 0) + b" ") * 9 + b" n")
    add("typed-ahead", 50, setup() + b"50\r45\r60\r30\r999\r0\r  n")
    for i in range(12):
        add("long-match-%02d" % i, 100 + i * 97, random_match(rng, rng.randint(2, 9),
                                                              rng.randint(0, 2)))
    for i in range(10):
        length = rng.randint(50, 600)
        noise = bytes(rng.choice(b"0123456789\r\r\r\b yn x") for _ in range(length))
        add("key-noise-%02d" % i, 300 + i, b"xnA\rB\r " + noise)
    for i in range(4):
        add("random-bytes-%02d" % i, 400 + i, bytes(rng.randrange(256) for _ in range(300)))
    return r


def main():
    harness = os.path.abspath(sys.argv[1])
    variants = rules_variants()
    for name, data in variants.items():
        if name != "repo":
            with open(os.path.join(HERE, "rules", name + ".txt"), "wb") as f:
                f.write(data)
    out = ["# name\trules\tclock\tkeys\ttrace-hash (64-bit FNV-1a); made by make_trace_fixture.py"]
    for name, rules, time, keys in runs():
        with tempfile.TemporaryDirectory() as place:
            if rules != "-":
                with open(os.path.join(place, "rules.txt"), "wb") as f:
                    f.write(variants[rules])
            trace = subprocess.run([harness, "--time", str(time), "--keys", escape(keys),
                                    "--trace", "-"], cwd=place, check=True,
                                   stdout=subprocess.PIPE).stdout
        out.append("\t".join([name, rules, str(time), escape(keys), fnv1a64(trace)]))
    with open(os.path.join(HERE, "trace_fixture.txt"), "w") as f:
        f.write("\n".join(out) + "\n")
    print("%d runs" % (len(out) - 1))


if __name__ == "__main__":
    main()
