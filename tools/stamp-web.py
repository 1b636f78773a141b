#!/usr/bin/env python3
"""Stamps a built page folder with its build: every file the page loads gets
its content hash in its address (so it can be cached for good), the game's
program and the page's scripts (joined into one with the game's) are put
inside the page with its style sheet (on a slow link every request costs a
round trip), the service
worker gets the build's name and the list of files with their SHA-256, the
manifest lists the icons there are, favicon.ico is made from the smallest
icon, and each file gets gzip and (if the brotli tool is there) brotli copies
for the server to send as they are, where they are smaller. The joined script is made small by
Debian's terser when it is there.
A stamped folder can be stamped again after a file changed.
Usage: tools/stamp-web.py DIST"""
import gzip
import hashlib
import json
import os
import re
import shutil
import struct
import subprocess
import sys
from pathlib import Path

# The page's scripts in the order they run, then the game's (which needs them
# all): one classic script inside the page, each part as it would run alone.
BUNDLED = ["shrink.js", "page.js", "touch-keys.js", "match.js", "facts.js", "playback.js", "offline.js",
           "computer.js", "rooms.js", "net.js", "skyhurlers.js"]
# Loaded by the page under an address with its hash: cached for good.
VERSIONED = ["skyhurlers.data"]
# The game's WebAssembly program, which the page carries as a string.
PROGRAM = "skyhurlers.wasm"
COMPRESSED_SUFFIXES = {".html", ".css", ".js", ".wasm", ".data", ".webmanifest", ".ico", ".md",
                       ".txt"}
ICON_NAME = re.compile(r"^skyhurlers-(\d+)\.png$")
MASKABLE_NAME = re.compile(r"^skyhurlers-maskable-(\d+)\.png$")


def sha256(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


def icons(dist, name=ICON_NAME):
    found = []
    for path in dist.iterdir():
        match = name.match(path.name)
        if match:
            found.append((int(match.group(1)), path))
    return sorted(found)


def maskable_icons(dist):
    return icons(dist, MASKABLE_NAME)


def write_favicon(dist, found):
    """An ICO file holding the smallest icon's PNG as it is."""
    if not found:
        return
    size, path = found[0]
    png = path.read_bytes()
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(png), 6 + 16)
    (dist / "favicon.ico").write_bytes(header + entry + png)


def write_manifest(dist, found):
    path = dist / "manifest.webmanifest"
    manifest = json.loads(path.read_text())
    manifest["icons"] = [{"src": p.name, "sizes": f"{size}x{size}", "type": "image/png",
                          "purpose": "any"} for size, p in found]
    for size, p in maskable_icons(dist):
        manifest["icons"].append({"src": p.name, "sizes": f"{size}x{size}", "type": "image/png",
                                  "purpose": "maskable"})
    path.write_text(json.dumps(manifest, indent=2) + "\n")


# The style sheet, the program and the scripts go inside the page, which the
# first picture needs anyway: a file of its own would be asked for only once
# the page had come, a round trip later.
INLINED_STYLE = re.compile(r'<link rel="stylesheet" href="style.css[^"]*">|<style data-from="style.css">.*?</style>', re.S)
INLINED_PROGRAM = re.compile(r'<script data-from="program">.*?</script>', re.S)
INLINED_SCRIPT = re.compile(r'<script src="skyhurlers-page.js[^"]*"></script>|<script data-from="page">.*?</script>', re.S)

# A byte of the program as a character of a JavaScript string in the page:
# the byte plus PROGRAM_SHIFT (modulo 256), so that 0, the commonest by far,
# is a plain character (a fifth less page than escaping it), and that
# character itself where it can be (compressed, nearly the program's own
# size), escaped where a string or the page would read it otherwise. "<" never
# appears, so nothing inside can end the script or start a comment.
PROGRAM_SHIFT = 16
PROGRAM_ESCAPES = {0x00: "\\0", 0x0A: "\\n", 0x0D: "\\r", 0x22: '\\"', 0x3C: "\\x3c", 0x5C: "\\\\"}


def program_string(program):
    codes = [(byte + PROGRAM_SHIFT) % 256 for byte in program]
    parts = []
    for at, code in enumerate(codes):
        if code == 0x00 and at + 1 < len(codes) and 0x30 <= codes[at + 1] <= 0x39:
            parts.append("\\x00")  # "\0" before a digit would read as another escape
        else:
            parts.append(PROGRAM_ESCAPES.get(code, chr(code)))
    return "".join(parts)


def minified(text):
    """The script made small by terser (names inside functions shortened, no
    comments or spaces), or as it is without terser."""
    program = shutil.which("terser")
    if not program:
        return text
    # Debian's terser finds its modules in the folder that holds its own.
    modules = Path(program).resolve().parent.parent.parent
    env = dict(os.environ, NODE_PATH=os.pathsep.join(filter(None, [str(modules), os.environ.get("NODE_PATH")])))
    run = subprocess.run([program, "--compress", "--mangle"], input=text, capture_output=True, text=True, env=env)
    if run.returncode != 0:
        print(f"terser failed, the script stays as it is: {run.stderr.strip()}", file=sys.stderr)
        return text
    return run.stdout


def bundle(dist):
    parts = []
    for name in BUNDLED:
        text = (dist / name).read_text(encoding="utf-8")
        parts.append(f"// {name}\n{text}" + ("" if text.endswith("\n") else "\n"))
    # Inside a script element only "</script" would end it early; "<\/" is the same in any string.
    return minified("".join(parts)).replace("</script", "<\\/script")


def inline(dist, page):
    style = (dist / "style.css").read_text(encoding="utf-8")
    page = INLINED_STYLE.sub(lambda _: f'<style data-from="style.css">\n{style}</style>', page)
    program = program_string((dist / PROGRAM).read_bytes())
    page = INLINED_PROGRAM.sub(
        lambda _: f'<script data-from="program">window.skyhurlersEarly.compile("{program}", {PROGRAM_SHIFT});</script>', page)
    script = bundle(dist)
    return INLINED_SCRIPT.sub(lambda _: f'<script data-from="page">\n{script}</script>', page)


# What the page holds outside the contents of its inlined elements, which a
# script reads back as they are: the offline copy rebuilds the page's very
# bytes from itself (web/offline.js) instead of asking the host for it again,
# which a browser without an HTTP cache (WebKit's private session) would send
# whole a second time. The worker checks the rebuilt page's digest as any file's.
OUTSIDE = '<script type="application/json" data-from="outside">'
OUTSIDE_ELEMENT = re.compile(re.escape(OUTSIDE) + r".*?</script>", re.S)
INLINED_CONTENT = re.compile(r'(<(script|style)\b[^>]*\bdata-from="[^"]+"[^>]*>)(.*?)(</\2>)', re.S)


def split_around_contents(page):
    """The page outside the contents of its inlined elements, and those contents."""
    outside, contents, at = [], [], 0
    for element in INLINED_CONTENT.finditer(page):
        outside.append(page[at:element.end(1)])
        contents.append(element.group(3))
        at = element.start(4)
    outside.append(page[at:])
    return outside, contents


def with_outside_part(page):
    """The page with an empty element for its outside part, before </body>, and
    its own inline scripts marked as inlined, so that they are read back too."""
    outside, contents = split_around_contents(page)
    outside = [part.replace("<script>", '<script data-from="index.html">') for part in outside]
    page = outside[0] + "".join(content + part for content, part in zip(contents, outside[1:]))
    if OUTSIDE_ELEMENT.search(page):
        return OUTSIDE_ELEMENT.sub(lambda _: OUTSIDE + "</script>", page)
    end = page.rfind("</body>")
    return page[:end] + OUTSIDE + "</script>\n" + page[end:]


def outside_filled(page):
    """The outside part: the page split around every inlined element's content
    (the outside element's own, still empty, too), written inside that element."""
    parts, _ = split_around_contents(page)
    # "</" and "<!" escaped, so nothing in the JSON can end the element or
    # start a comment in it; the rest stays as it is, which compresses best.
    outside = json.dumps(parts, ensure_ascii=False).replace("</", "<\\/").replace("<!", "<\\u0021")
    return OUTSIDE_ELEMENT.sub(lambda _: OUTSIDE + outside + "</script>", page)


def stamp(dist):
    found = icons(dist)
    write_favicon(dist, found)
    write_manifest(dist, found)
    index = dist / "index.html"
    page = with_outside_part(inline(dist, index.read_text(encoding="utf-8")))
    files = []
    for name in VERSIONED:
        path = dist / name
        if not path.exists():
            continue
        digest = sha256(path)
        address = f"{name}?v={digest[:16]}"
        page = re.sub(r'"%s(\?v=[0-9a-f]{16})?"' % re.escape(name), f'"{address}"', page)
        files.append({"url": address, "sha256": digest})
    plain = ["manifest.webmanifest", "favicon.ico"] + [p.name for _, p in found + maskable_icons(dist)]
    for name in plain:
        if (dist / name).exists():
            files.append({"url": name, "sha256": sha256(dist / name)})
    unstamped = re.sub(r'<meta name="build" content="[^"]*">', "", page)
    build = hashlib.sha256((unstamped + json.dumps(files)).encode()).hexdigest()[:16]
    page = re.sub(r'<meta name="build" content="[^"]*">', f'<meta name="build" content="{build}">', page)
    index.write_text(outside_filled(page), encoding="utf-8")
    files.insert(0, {"url": "index.html", "sha256": sha256(index)})

    worker = dist / "sw.js"
    text = worker.read_text()
    text = re.sub(r"var BUILD = '[^']*';", f"var BUILD = '{build}';", text)
    text = re.sub(r"var FILES = \[.*\];", lambda _: "var FILES = " + json.dumps(files) + ";", text)
    worker.write_text(text)
    return build


def compress(dist):
    brotli = shutil.which("brotli")
    for path in sorted(dist.iterdir()):
        if path.suffix not in COMPRESSED_SUFFIXES or not path.is_file():
            continue
        data = path.read_bytes()
        Path(f"{path}.gz").write_bytes(gzip.compress(data, compresslevel=9, mtime=0))
        if brotli:
            subprocess.run([brotli, "-f", "-q", "11", "-o", f"{path}.br", str(path)], check=True)
        # A copy no smaller than the file (an icon that is already a PNG) would only cost bytes.
        for copy in (Path(f"{path}.gz"), Path(f"{path}.br")):
            if copy.exists() and copy.stat().st_size >= len(data):
                copy.unlink()


def main():
    if len(sys.argv) != 2:
        print(__doc__.splitlines()[-1], file=sys.stderr)
        return 2
    dist = Path(sys.argv[1])
    for stale in list(dist.glob("*.gz")) + list(dist.glob("*.br")):
        stale.unlink()
    build = stamp(dist)
    compress(dist)
    print(f"build {build}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
