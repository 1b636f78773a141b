#!/usr/bin/env python3
"""The integrated loudness of a sound, as ITU-R BS.1770-4 and EBU R 128 define
it (K-weighting, 400 ms blocks overlapping by 75 %, the absolute gate at
-70 LUFS and the relative one 10 LU below), and its sample peak. Reads 32-bit
float mono samples; pure Python, no libraries.
Usage: loudness.py SAMPLES.raw RATE [--json FILE]"""
import argparse
import array
import json
import math
import sys


def biquad(samples, b, a):
    b0, b1, b2 = b
    _, a1, a2 = a
    x1 = x2 = y1 = y2 = 0.0
    out = array.array("d", bytes(8 * len(samples)))
    for i, x in enumerate(samples):
        y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, x, y1, y
        out[i] = y
    return out


def k_weighting(rate):
    """The two stages of BS.1770's K filter for any rate (the standard gives
    them at 48 kHz; these are the same filters, derived for `rate`)."""
    gain_db, q, centre = 3.999843853973347, 0.7071752369554196, 1681.974450955533
    k = math.tan(math.pi * centre / rate)
    vh = 10.0 ** (gain_db / 20.0)
    vb = vh ** 0.4996667741545416
    a0 = 1.0 + k / q + k * k
    shelf = ((vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0), \
        (1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0)
    q, centre = 0.5003270373238773, 38.13547087602444
    k = math.tan(math.pi * centre / rate)
    a0 = 1.0 + k / q + k * k
    high_pass = (1.0, -2.0, 1.0), (1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0)
    return shelf, high_pass


def integrated_loudness(samples, rate):
    shelf, high_pass = k_weighting(rate)
    weighted = biquad(biquad(samples, *shelf), *high_pass)
    block, step = int(0.4 * rate), int(0.1 * rate)
    squares = array.array("d", (0.0,)) * (len(weighted) + 1)
    total = 0.0
    for i, y in enumerate(weighted):
        total += y * y
        squares[i + 1] = total
    powers = [(squares[start + block] - squares[start]) / block
              for start in range(0, len(weighted) - block + 1, step)]
    loud = lambda power: -0.691 + 10.0 * math.log10(power) if power > 0 else -math.inf
    above_absolute = [p for p in powers if loud(p) > -70.0]
    if not above_absolute:
        return -math.inf
    relative_gate = loud(sum(above_absolute) / len(above_absolute)) - 10.0
    gated = [p for p in above_absolute if loud(p) > relative_gate]
    return loud(sum(gated) / len(gated))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("samples")
    parser.add_argument("rate", type=int)
    parser.add_argument("--json")
    options = parser.parse_args()
    samples = array.array("f")
    with open(options.samples, "rb") as f:
        samples.frombytes(f.read())
    if not samples:
        print("loudness.py: no samples", file=sys.stderr)
        sys.exit(1)
    peak = max(abs(s) for s in samples)
    figures = {
        "integrated_lufs": integrated_loudness(samples, options.rate),
        "peak_dbfs": 20.0 * math.log10(peak) if peak > 0 else -math.inf,
        "seconds": len(samples) / options.rate,
    }
    text = json.dumps(figures, indent=2)
    if options.json:
        with open(options.json, "w") as f:
            f.write(text + "\n")
    print(text)


if __name__ == "__main__":
    main()
