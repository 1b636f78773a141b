#!/usr/bin/env python3
"""Checks the include rules of HACKING.md over the source folders: which folder
may include which, no SDL, Emscripten or OS header in the game or the portable
platform, and no two folders that include each other. Prints one line per
broken rule and exits 1 if there is any.

    tools/check-layers.py [REPOSITORY]
"""
import os
import re
import sys

GAME = ["base", "actors", "field", "dialogue", "game"]
# The folders each game folder may include (besides itself and GAME_PLATFORM).
GAME_ALLOWED = {
    "base": set(),
    "actors": {"base"},
    "field": {"base", "actors"},
    "dialogue": {"base", "actors", "field"},
    "game": {"base", "actors", "field", "dialogue"},
}
# The platform's headers the game may include: the PC, and the prompt value
# the game marks at its waits.
GAME_PLATFORM = {"platform/pc.h", "platform/prompt.h"}
# Headers of a device library, by the start of their names, and the folders
# that alone may include them (bench/net/: the bare echo the server is measured against).
SYSTEM_ONLY = {
    "SDL": ("platform/desktop",),
    "emscripten": ("platform/web",),
    "boost": ("net/websocket", "bench/net"),
}
# Folders outside the game with a fixed list of what they may include: a
# folder (and everything under it) or one header. app/, fuzz/ and bench/ may
# include everything.
OTHER_ALLOWED = {
    "record": {"record", "platform/key_source.h", "files"},
    "files": {"files"},
    "cli": {"cli"},
    "harness": {"harness", "platform", "record", "cli", "image", "files", "computer/seats.h"},
    "image": {"image", "platform/framebuffer.h"},
    "icons": {"icons", "image"},
    "net": {"net"},
    "netplay": {"netplay", "net", "platform", "cli"},
    "computer": set(GAME) | {"computer", "cli", "platform/pc.h", "platform/key_source.h"},
}
OS_HEADER = re.compile(r"^(sys/|unistd\.h|fcntl\.h|pthread\.h|windows\.h|dirent\.h|poll\.h|"
                       r"netinet/|arpa/|signal\.h|boost/|png\.h|gif_lib\.h)")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_FOLDERS = GAME + ["platform", "record", "computer", "harness", "cli", "net", "netplay", "app",
                           "icons", "image", "files", "fuzz", "bench"]


def allows(allowed, target):
    return any(target == entry or target.startswith(entry + "/") for entry in allowed)


def folder_of(path):
    parts = path.split("/")
    return "/".join(parts[:2]) if parts[0] == "platform" and len(parts) > 2 else parts[0]


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    problems = []
    edges = set()
    for top in SOURCE_FOLDERS:
        for base, _, files in os.walk(os.path.join(root, top)):
            for name in files:
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.relpath(os.path.join(base, name), root).replace(os.sep, "/")
                here = folder_of(path)
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        kind, target = match.groups()
                        where = "%s:%d" % (path, number)
                        if kind == "<":
                            for prefix, homes in SYSTEM_ONLY.items():
                                if target.startswith(prefix) and not any(
                                        path.startswith(home + "/") for home in homes):
                                    problems.append("%s includes <%s> outside %s/" %
                                                    (where, target, "/, ".join(homes)))
                            if here in GAME and (OS_HEADER.match(target) or target.endswith(".h")):
                                problems.append("%s: the game includes the system header <%s>" %
                                                (where, target))
                            continue
                        if "/" not in target or target.split("/")[0] not in SOURCE_FOLDERS:
                            continue  # beside the file, or under its own folder
                        there = folder_of(target)
                        if there != here:
                            edges.add((here, there))
                        if here in GAME:
                            allowed = GAME_ALLOWED[here] | {here}
                            if there not in allowed and target not in GAME_PLATFORM:
                                problems.append("%s: %s/ may not include %s" %
                                                (where, here, target))
                        elif here in OTHER_ALLOWED and not allows(OTHER_ALLOWED[here], target):
                            problems.append("%s: %s/ may not include %s" % (where, here, target))
                        elif here.startswith("platform") and there in GAME:
                            problems.append("%s: the platform includes the game's %s" %
                                            (where, target))
                        elif here.startswith("platform") and not allows({"platform"}, target):
                            problems.append("%s: the platform includes only itself, not %s" %
                                            (where, target))
    for a, b in sorted(edges):
        if (b, a) in edges and a < b:
            problems.append("%s/ and %s/ include each other" % (a, b))
    for problem in problems:
        print(problem)
    if problems:
        sys.exit(1)
    print("layers: %d folder dependencies, all allowed" % len(edges))


if __name__ == "__main__":
    main()
