#!/usr/bin/env python3
"""The computer player's rows of the performance table, from the JSON lines
skyhurlers_computer_bench prints (one file or more a level).
Usage: figures.py LEVEL=FILE[,FILE...] ..."""
import json
import sys

HIT = 1
MOST_MS = {"p50": 5.0, "p99": 50.0, "worst": 100.0}


def read(files):
    matches = []
    for name in files:
        with open(name, encoding="utf-8") as lines:
            matches += [json.loads(line) for line in lines if line.strip()]
    return matches


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[int(fraction * (len(ordered) - 1))] if ordered else 0.0


def first_shots(match):
    """Each fall's first turn."""
    firsts = {}
    for turn in match["turns"]:
        if turn[0] not in firsts:
            firsts[turn[0]] = turn
    return firsts


def scored_within(matches, shots):
    """The chance that a side with a hit on the fall's first field scores within
    its first `shots` shots, estimated over both sides of every fall as survival
    is: a side whose fall the other side ended first (or gave up) counts only
    for the shots it took (Kaplan-Meier), so that a slow side is not left out."""
    at_risk = [0] * shots
    scored = [0] * shots
    sides = 0
    for match in matches:
        for number, fall in enumerate(match["falls"], start=1):
            for side in (0, 1):
                has_hit = fall["first_has_hit"] if side == fall["first_side"] else fall["other_has_hit"]
                if not has_hit:
                    continue
                sides += 1
                own = [t for t in match["turns"] if t[0] == number and t[1] == side and t[3] != 999]
                for turn in own[:shots]:
                    at_risk[turn[2] - 1] += 1
                    if turn[7] == HIT:
                        scored[turn[2] - 1] += 1
                        break
    missing = 1.0
    for shot in range(shots):
        if at_risk[shot]:
            missing *= 1.0 - scored[shot] / at_risk[shot]
    return 100.0 * (1.0 - missing), sides


def row(figure, target, measured, met):
    mark = "" if met is None else ("yes" if met else "**no**")
    print(f"| {figure} | {target} | {measured} |  |  | {mark} |")


def level_rows(level, matches):
    falls = [fall for match in matches for fall in match["falls"]]
    turns = [turn for match in matches for turn in match["turns"]]
    unended = sum(1 for match in matches if not match["ended"])
    row(f"Computer, {level}: matches of two computers that never end (of {len(matches)}, "
        "nine falls, bounded run)", "0", str(unended), unended == 0)
    no_hit = sum(1 for fall in falls if not fall["first_has_hit"])
    neither = sum(1 for fall in falls if not fall["first_has_hit"] and not fall["other_has_hit"])
    given_up = sum(1 for fall in falls if fall["ending"] == "given_up")
    given_up_with_hit = 0
    for match in matches:
        given_up_with_hit += sum(1 for fall in match["falls"]
                                 if fall["ending"] == "given_up" and fall["first_has_hit"])
    if level == "hard":
        row("Computer, hard: falls where the side at turn has no hit at all (solver), "
            "of them for neither side", "—",
            f"{100.0 * no_hit / len(falls):.1f} %, {100.0 * neither / len(falls):.1f} % "
            f"of {len(falls)}", None)
        hits = tried = 0
        longest = None
        for match in matches:
            firsts = first_shots(match)
            for number, fall in enumerate(match["falls"], start=1):
                if not fall["first_has_hit"] or number not in firsts:
                    continue
                tried += 1
                turn = firsts[number]
                if turn[7] == HIT:
                    hits += 1
                    if fall["shortest"] < turn[5] and (longest is None or turn[5] > longest[0]):
                        longest = (turn[5], fall["shortest"], match["clock"], number)
        rate = 100.0 * hits / max(tried, 1)
        row("Computer, hard: falls hit with the first shot, where a hit exists (solver)",
            "≥ 99.5 %", f"{rate:.1f} % of {tried}", rate >= 99.5)
        text = ("none" if longest is None else
                f"{longest[0]} frames ({longest[0] * 0.015:.1f} s) where {longest[1]} "
                f"({longest[1] * 0.015:.1f} s) hit (clock {longest[2]}, fall {longest[3]})")
        row("Computer, hard: longest first-shot flight chosen where a shorter hit exists",
            "—", text, None)
    elif level == "normal":
        rate, sides = scored_within(matches, 3)
        row("Computer, normal: a side with a hit scores within 3 shots", "≥ 88.5 %",
            f"{rate:.1f} % ({sides} sides of falls)", rate >= 88.5)
    else:
        rate, sides = scored_within(matches, 6)
        row("Computer, easy: a side with a hit scores within 6 shots", "about 50 %",
            f"{rate:.1f} % ({sides} sides of falls)", 35.0 <= rate <= 70.0)
    shots = [turn for turn in turns if turn[3] != 999]
    off = sum(1 for turn in shots if turn[6] == 1)
    row(f"Computer, {level}: shots off the field on purpose", "0",
        f"{off} of {len(shots)}", off == 0)
    row(f"Computer, {level}: falls given up (of them, on a first field with a hit)", "—",
        f"{given_up} of {len(falls)} ({given_up_with_hit})", None)
    times = [turn[8] for turn in turns]
    for name, fraction in (("p50", 0.5), ("p99", 0.99), ("worst", 1.0)):
        value = percentile(times, fraction)
        row(f"Computer, {level}: one decision, {name}", f"≤ {MOST_MS[name]:g} ms",
            f"{value:.2f} ms", value <= MOST_MS[name])


def main():
    for argument in sys.argv[1:]:
        level, _, files = argument.partition("=")
        level_rows(level, read(files.split(",")))


if __name__ == "__main__":
    main()
