#!/usr/bin/env python3
"""A late join as a player meets it, against skyhurlers-server as its own
process on loopback: a harness process makes a room, types the nine-fall
match of the trace fixture but its last key in both seats and stays; then,
seven times, a harness process comes into that room (watching: the maker
holds both seats), catches up with the log and writes its live picture as a
PNG; each is timed from its start to its end. The same keys played by
the plain harness, with no network, are the baseline, and its picture must be
the joiner's. Prints JSON for table.py.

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


def timed(command, folder):
    start = time.perf_counter()
    subprocess.run(command, cwd=folder, check=True, timeout=LIMIT_S,
                   stdout=subprocess.DEVNULL)
    return (time.perf_counter() - start) * 1000


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    server_path, harness, repository = (os.path.abspath(path) for path in sys.argv[1:])
    text, keys = fixture_keys(repository, "long-match-02")
    # All but the last key ("n" to "Play again?"), so the game waits for one more.
    if not text.endswith("n"):
        sys.exit("late_join: the nine-fall match no longer ends with its n")
    text, count = text[:-1], len(keys) - 1

    with tempfile.TemporaryDirectory() as folder:
        server = subprocess.Popen([server_path, "--port", "0", "--bind", "127.0.0.1"],
                                  stdout=subprocess.PIPE, text=True)
        try:
            port = None
            while port is None:
                line = server.stdout.readline()
                if not line:
                    sys.exit("late_join: the server said no port")
                found = re.search(r" port (\d+)", line)
                port = found and found.group(1)
            address = f"127.0.0.1:{port}"
            # The maker types the match in both seats and stays (it waits for
            # one key more): a host's goodbye would end the room, and its seats
            # are its own, so the late comers watch, which catches up alike.
            maker = subprocess.Popen([harness, "--create", address, "--seats", "both", "--keys",
                                      text, "--stop-after", str(count + 1)], cwd=folder,
                                     stdout=subprocess.PIPE, text=True)
            try:
                _, _, watch_code, clock = maker.stdout.readline().split()
                time.sleep(1)  # the whole log typed before the first comes
                joins = []
                for i in range(JOINS):
                    picture = os.path.join(folder, f"joined-{i}.png")
                    joins.append(timed([harness, "--watch", address, watch_code, "--stop-after",
                                        str(count), "--screenshot", picture], folder))
            finally:
                maker.terminate()
                maker.wait(timeout=LIMIT_S)
            local = [timed([harness, "--time", clock, "--keys", text, "--screenshot",
                            os.path.join(folder, "local.png")], folder) for _ in range(JOINS)]
            with open(os.path.join(folder, "local.png"), "rb") as f:
                expected = f.read()
            same = True
            for i in range(JOINS):
                with open(os.path.join(folder, f"joined-{i}.png"), "rb") as f:
                    same = same and f.read() == expected
        finally:
            server.terminate()
            server.wait(timeout=LIMIT_S)
    print(json.dumps({"late_join_ms": statistics.median(joins), "late_join_keys": count,
                      "late_join_local_ms": statistics.median(local),
                      "late_join_picture_same": same}))


if __name__ == "__main__":
    main()
