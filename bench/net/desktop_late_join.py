#!/usr/bin/env python3
"""A late join on the desktop into a long session's log, against
skyhurlers-server as its own process on loopback: a harness process makes a
room in both seats and types 44 nine-fall matches (late_join.py's long
session, 15,135 keys); then, five times, the desktop game joins that room as
a watcher on a virtual X screen (Xvfb) and is timed from its spawning to its
first picture on the screen, which a network game presents only once it has
caught up with the log (the game's own timing records say when). Prints JSON
for table.py.

    desktop_late_join.py SKYHURLERS SKYHURLERS_SERVER SKYHURLERS_HEADLESS REPOSITORY
"""
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from late_join import (LIMIT_S, decoded_length, fixture_keys, long_session,  # noqa: E402
                       start_server)
from desktop_measure import start_display  # noqa: E402

JOINS = 5


def first_picture_ms(game, address, watch_code, folder, display):
    """From spawning the desktop watcher to its first present, and that present
    as the game's own record has it (milliseconds since its start)."""
    stats = os.path.join(folder, "stats")
    if os.path.exists(stats):
        os.remove(stats)
    env = dict(os.environ, DISPLAY=display, SKYHURLERS_STATS=stats, SDL_AUDIODRIVER="dummy",
               XDG_CONFIG_HOME=os.path.join(folder, "config"), XDG_STATE_HOME=folder,
               HOME=folder)
    started = time.monotonic()
    process = subprocess.Popen([game, "--watch", address, watch_code], cwd=folder, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        while time.monotonic() - started < LIMIT_S:
            if os.path.exists(stats):
                with open(stats) as f:
                    found = re.search(r"^first_present ([0-9.]+)$", f.read(), re.M)
                if found:
                    return (time.monotonic() - started) * 1000, float(found.group(1))
            if process.poll() is not None:
                sys.exit("desktop_late_join: the game ended: " + process.stderr.read().decode())
            time.sleep(0.001)
        sys.exit("desktop_late_join: no picture in time")
    finally:
        process.terminate()
        process.wait(timeout=LIMIT_S)


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    game, server_path, harness, repository = (os.path.abspath(path) for path in sys.argv[1:])
    text, _ = fixture_keys(repository, "long-match-02")
    text = long_session(text[:-1])
    count = decoded_length(text)
    with tempfile.TemporaryDirectory() as folder:
        shutil.copy(os.path.join(repository, "rules.txt"), folder)
        xvfb, display = start_display(folder, "800x600x24")
        server = maker = None
        try:
            server, address = start_server(server_path)
            # The maker stays, waiting for one more key; a harness watcher first
            # waits until the whole log is there.
            maker = subprocess.Popen([harness, "--create", address, "--keys", text,
                                      "--stop-after", str(count + 1)], cwd=folder,
                                     stdout=subprocess.PIPE, text=True)
            _, _, watch_code, _ = maker.stdout.readline().split()
            subprocess.run([harness, "--watch", address, watch_code, "--stop-after", str(count)],
                           cwd=folder, check=True, timeout=LIMIT_S, stdout=subprocess.DEVNULL)
            seen = [first_picture_ms(game, address, watch_code, folder, display)
                    for _ in range(JOINS)]
        finally:
            if maker:
                maker.terminate()
                maker.wait(timeout=LIMIT_S)
            if server:
                server.terminate()
                server.wait(timeout=LIMIT_S)
            xvfb.terminate()
            xvfb.wait(timeout=LIMIT_S)
    print(json.dumps({"desktop_late_join_ms": statistics.median(s[0] for s in seen),
                      "desktop_late_join_in_program_ms": statistics.median(s[1] for s in seen),
                      "desktop_late_join_keys": count}))


if __name__ == "__main__":
    main()
