#!/usr/bin/env python3
"""Finds the speaker's tones in a recording of raw float32 samples and checks
them against the game's sounds: the firing tones 250, 100 and 70 Hz for 50, 70
and 60 ms in that order, then the landing's and the hit's falling runs (140,
80, 70, 50 Hz) and the hit's rising run (200, 250, 275, 320 Hz).

A tone is found by counting zero crossings: a run of half-periods of nearly one
length is one tone. Where a tone changes, the half-period that holds the change
is part of each, and since the phase runs on, the moment of the change is where
the two frequencies together make up exactly half a period.

The firing tones must last as long as the game kept each on: the times of its
tone calls in the timing records (STATS), since on a busy machine a wait may
end late, never early. Those calls must be at least the nominal lengths apart.

Usage: tones.py RECORDING RATE CHANNELS STATS"""
import array
import sys

FREQUENCY_TOLERANCE = 0.03
DURATION_TOLERANCE_MS = 5.0
SILENCE_MS = 5.0

FIRING = [(250, 50), (100, 70), (70, 60)]
FALLING = [(140, 80), (80, 100), (70, 80), (50, 60)]
RISING = [(200, 200), (250, 500), (275, 300), (320, 200)]


def read_samples(path, channels):
    samples = array.array("f")
    with open(path, "rb") as recording:
        samples.frombytes(recording.read())
    if sys.byteorder != "little":
        samples.byteswap()
    return samples[::channels]


def sounding_stretches(samples, rate):
    """(first, last) sample of each stretch of sound between silences."""
    peak = max((abs(value) for value in samples), default=0.0)
    loud = peak * 0.5
    quiet_gap = int(rate * SILENCE_MS / 1000)
    stretches = []
    first = last = None
    for index, value in enumerate(samples):
        if abs(value) >= loud:
            if first is not None and index - last > quiet_gap:
                stretches.append((first, last))
                first = None
            if first is None:
                first = index
            last = index
    if first is not None:
        stretches.append((first, last))
    return stretches


def crossings(samples, first, last):
    """Times (in samples, interpolated) where the wave crosses zero."""
    found = []
    for index in range(first + 1, last + 1):
        before, after = samples[index - 1], samples[index]
        if (before < 0.0) != (after < 0.0):
            found.append(index - 1 + before / (before - after))
    return found


def runs_of(stretch_crossings):
    """Groups half-periods of nearly one length: lists of crossing indices."""
    runs = []
    current = [0]
    for number in range(1, len(stretch_crossings)):
        half = stretch_crossings[number] - stretch_crossings[number - 1]
        if len(current) >= 2:
            typical = (stretch_crossings[current[-1]] - stretch_crossings[current[0]]) / (
                len(current) - 1)
            if abs(half - typical) > typical * FREQUENCY_TOLERANCE:
                runs.append(current)
                current = [number]
                continue
        current.append(number)
    runs.append(current)
    return [run for run in runs if len(run) >= 3]


def tones_in(samples, rate):
    """Each tone as (hertz, start ms, duration ms)."""
    tones = []
    for first, last in sounding_stretches(samples, rate):
        times = crossings(samples, first, last)
        runs = runs_of(times)
        frequencies = []
        for run in runs:
            span = times[run[-1]] - times[run[0]]
            frequencies.append(rate * (len(run) - 1) / (2.0 * span))
        edges = [first]
        for number in range(1, len(runs)):
            f1, f2 = frequencies[number - 1] / rate, frequencies[number] / rate
            a, b = times[runs[number - 1][-1]], times[runs[number][0]]
            change = (1.0 + 2.0 * f1 * a - 2.0 * f2 * b) / (2.0 * (f1 - f2))
            edges.append(min(max(change, a), b))
        edges.append(last)
        for number, hertz in enumerate(frequencies):
            start, end = edges[number], edges[number + 1]
            tones.append((hertz, start * 1000.0 / rate, (end - start) * 1000.0 / rate))
    return tones


def find_sequence(tones, wanted, after, check_durations):
    """Index just past the first place at or after `after` where the tones
    follow `wanted` one after another, or None."""
    for start in range(after, len(tones) - len(wanted) + 1):
        matches = True
        for offset, (hertz, milliseconds) in enumerate(wanted):
            found_hertz, _, found_ms = tones[start + offset]
            if abs(found_hertz - hertz) > hertz * FREQUENCY_TOLERANCE:
                matches = False
            elif check_durations and abs(found_ms - milliseconds) > DURATION_TOLERANCE_MS:
                matches = False
        if matches:
            return start + len(wanted)
    return None


def firing_as_called(stats_path):
    """The firing tones with the milliseconds the game kept each on, from the
    records' "tone MS HERTZ" lines."""
    with open(stats_path) as records:
        calls = [(float(fields[1]), int(fields[2]))
                 for fields in (line.split() for line in records) if fields[:1] == ["tone"]]
    wanted = [hertz for hertz, _ in FIRING]
    for start in range(len(calls) - len(wanted)):
        if [hertz for _, hertz in calls[start:start + len(wanted)]] == wanted:
            return [(hertz, calls[start + number + 1][0] - calls[start + number][0])
                    for number, hertz in enumerate(wanted)]
    sys.exit("FAIL: the game never called the firing tones 250, 100, 70 Hz")


def main():
    path, rate, channels, stats = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    tones = tones_in(read_samples(path, channels), rate)
    for hertz, start, duration in tones:
        print(f"{hertz:8.1f} Hz at {start:9.1f} ms for {duration:6.1f} ms")
    firing = firing_as_called(stats)
    for (hertz, kept), (_, nominal) in zip(firing, FIRING):
        if kept < nominal - 1.0:
            sys.exit(f"FAIL: the game kept {hertz} Hz on for {kept:.1f} ms, less than {nominal} ms")
    after_firing = find_sequence(tones, firing, 0, True)
    if after_firing is None:
        kept = ", ".join(f"{ms:.1f}" for _, ms in firing)
        sys.exit(f"FAIL: no firing tones 250, 100, 70 Hz for {kept} ms, as the game kept them on")
    after_landing = find_sequence(tones, FALLING, after_firing, False)
    after_hit = find_sequence(tones, FALLING, after_landing or len(tones), False)
    if after_landing is None or after_hit is None:
        sys.exit("FAIL: no landing and hit runs of falling tones after the firing tones")
    if find_sequence(tones, RISING, after_hit, False) is None:
        sys.exit("FAIL: no rising run of tones after the hit's falling run")
    print("the firing tones, then the landing's and the hit's falling runs, then the rising run")


main()
