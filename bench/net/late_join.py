#!/usr/bin/env python3
"""A late join as a player meets it, against skyhurlers-server as its own
process on loopback: a harness process makes a room and types the nine-fall
match of the trace fixture but its last key, in both seats; then, seven
times, a harness process joins that room as a watcher (the room has both its
players), catches up with the log and writes its live picture
as a PNG; each is timed from its start to its end. The same keys played by
the plain harness, with no network, are the baseline, and its picture must be
the joiner's. Then the same into a long session's log: 44 of those matches
one after another ("Play again?" y, "Same settings?" n), 15,135 keys, about
four hours of play at a key every second. Prints JSON for table.py.

    late_join.py SKYHURLERS_SERVER SKYHURLERS_HEADLESS REPOSITORY
"""
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

JOINS = 7
LIMIT_S = 30


def fixture_keys(repository, name):
    """The run's --keys text and its keys decoded, from the trace fixture."""
    with open(os.path.join(repository, "tests", "app", "trace_fixture.txt")) as fixture:
        for line in fixture:
            fields = line.rstrip("\n").split("\t")
            if fields[0] == name:
                text = fields[3]
                simple = {"r": "\r", "b": "\b", "t": "\t", "e": "\x1b", "\\": "\\"}
                decoded = re.sub(r"\\(x[0-9a-fA-F]{2}|.)",
                                 lambda m: chr(int(m.group(1)[1:], 16)) if len(m.group(1)) == 3
                                 else simple[m.group(1)], text)
                return text, decoded
    sys.exit(f"late_join: no run {name} in the trace fixture")


def long_session(text):
    """The match's keys 44 times over, each match played again with new settings."""
    again = "n" + text[1:]  # "Same settings?" n, then the match less its title key
    return text + "y" + (again + "y") * 42 + again


def timed(command, folder):
    start = time.perf_counter()
    subprocess.run(command, cwd=folder, check=True, timeout=LIMIT_S,
                   stdout=subprocess.DEVNULL)
    return (time.perf_counter() - start) * 1000


def decoded_length(text):
    return len(re.sub(r"\\(x[0-9a-fA-F]{2}|.)", "k", text))


def joined_and_local(harness, address, text, count, folder, name):
    """A room typed `text`; the median of JOINS joins to the live picture, the
    median of JOINS plain runs of the same keys, and whether every picture was
    the plain run's."""
    # The maker stays in its room, waiting for one more key (its goodbye as
    # the host would end the room); a first join, not timed, waits until
    # the whole log is there.
    maker = subprocess.Popen([harness, "--create", address, "--keys", text, "--stop-after",
                              str(count + 1)], cwd=folder, stdout=subprocess.PIPE, text=True)
    try:
        _, _, watch_code, clock = maker.stdout.readline().split()
        join = [harness, "--watch", address, watch_code, "--stop-after", str(count)]
        timed(join, folder)
        joins = []
        for i in range(JOINS):
            picture = os.path.join(folder, f"{name}-joined-{i}.png")
            joins.append(timed(join + ["--screenshot", picture], folder))
    finally:
        maker.terminate()
        maker.wait(timeout=LIMIT_S)
    local_picture = os.path.join(folder, f"{name}-local.png")
    local = [timed([harness, "--time", clock, "--keys", text, "--screenshot", local_picture],
                   folder) for _ in range(JOINS)]
    with open(local_picture, "rb") as f:
        expected = f.read()
    same = True
    for i in range(JOINS):
        with open(os.path.join(folder, f"{name}-joined-{i}.png"), "rb") as f:
            same = same and f.read() == expected
    return statistics.median(joins), statistics.median(local), same


def start_server(server_path):
    """A room server on loopback that takes a long log typed at once, far faster
    than anyone types, and the address it listens at."""
    server = subprocess.Popen([server_path, "--port", "0", "--bind", "127.0.0.1",
                               "--key-burst", "20000"], stdout=subprocess.PIPE, text=True)
    while True:
        line = server.stdout.readline()
        if not line:
            server.terminate()
            sys.exit("late_join: the server said no port")
        found = re.search(r" port (\d+)", line)
        if found:
            return server, f"127.0.0.1:{found.group(1)}"


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    server_path, harness, repository = (os.path.abspath(path) for path in sys.argv[1:])
    text, keys = fixture_keys(repository, "long-match-02")
    # All but the last key ("n" to "Play again?"), so the game waits for one more.
    if not text.endswith("n"):
        sys.exit("late_join: the nine-fall match no longer ends with its n")
    text, count = text[:-1], len(keys) - 1
    long_text = long_session(text)

    with tempfile.TemporaryDirectory() as folder:
        server, address = start_server(server_path)
        try:
            short = joined_and_local(harness, address, text, count, folder, "short")
            long_count = decoded_length(long_text)
            long = joined_and_local(harness, address, long_text, long_count, folder, "long")
        finally:
            server.terminate()
            server.wait(timeout=LIMIT_S)
    print(json.dumps({"late_join_ms": short[0], "late_join_keys": count,
                      "late_join_local_ms": short[1], "late_join_picture_same": short[2],
                      "late_join_long_ms": long[0], "late_join_long_keys": long_count,
                      "late_join_long_local_ms": long[1], "late_join_long_picture_same": long[2]}))


if __name__ == "__main__":
    main()
