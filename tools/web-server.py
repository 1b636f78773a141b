#!/usr/bin/env python3
"""Serves a built page folder on 127.0.0.1 as a web host would: each file's
brotli or gzip copy when the browser takes it, files whose address carries
their own hash (?v=...) cached for a year, everything else revalidated by its
ETag (the digest of the bytes sent, so each copy has its own), and nothing
outside the folder.
Usage: tools/web-server.py FOLDER [PORT]   (PORT 0 picks a free one)"""
import hashlib
import http.server
import os
import sys
from pathlib import Path
from urllib.parse import parse_qs, unquote, urlsplit


def content_types():
    """File endings and their types, from the table the room server is built with."""
    table = Path(__file__).resolve().parent.parent / "net" / "websocket" / "content_types.tsv"
    types = {}
    for line in table.read_text(encoding="utf-8").splitlines():
        if line and not line.startswith("#"):
            ending, kind = line.split("\t")
            types[ending] = kind
    return types


TYPES = content_types()
FOREVER = "public, max-age=31536000, immutable"
REVALIDATE = "no-cache"
# The encodings tried in order of preference, with their copies' suffixes.
ENCODINGS = [("br", ".br"), ("gzip", ".gz")]


def accepted(header):
    names = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        if name and params.strip().replace(" ", "") not in ("q=0", "q=0.0"):
            names.add(name.strip().lower())
    return names


def names_tag(header, tag):
    """Whether an If-None-Match value ("*" or a list of tags, W/ or not) names
    the tag by the weak comparison; a malformed one names nothing."""
    value = (header or "").strip()
    if value == "*":
        return True
    tags = [part.strip() for part in value.split(",") if part.strip()]
    opaque = [t[2:] if t.startswith("W/") else t for t in tags]
    if not all(len(t) >= 2 and t[0] == t[-1] == '"' and '"' not in t[1:-1] for t in opaque):
        return False
    return tag in opaque


class Handler(http.server.BaseHTTPRequestHandler):
    root = Path(".")
    server_version = "skyhurlers"
    protocol_version = "HTTP/1.1"

    def find(self, path):
        """The file an address names inside the folder, or None."""
        relative = unquote(path).lstrip("/") or "index.html"
        target = (self.root / relative).resolve()
        if self.root not in target.parents or not target.is_file():
            return None
        if target.suffix in (".gz", ".br"):
            return None
        return target

    def respond(self, with_body):
        address = urlsplit(self.path)
        target = self.find(address.path)
        if target is None:
            self.send_error(404, "not found")
            return
        encoding, body_path = None, target
        offered = accepted(self.headers.get("Accept-Encoding"))
        for name, suffix in ENCODINGS:
            copy = target.with_name(target.name + suffix)
            if name in offered and copy.is_file():
                encoding, body_path = name, copy
                break
        body = body_path.read_bytes()
        tag = '"%s"' % hashlib.sha256(body).hexdigest()[:24]
        # Cached for good only under the address with the file's own hash.
        version = parse_qs(address.query).get("v", [""])[0]
        versioned = len(version) == 16 and hashlib.sha256(target.read_bytes()).hexdigest()[:16] == version
        held = names_tag(", ".join(self.headers.get_all("If-None-Match") or []), tag)
        self.send_response(304 if held else 200)
        self.send_header("Cache-Control", FOREVER if versioned else REVALIDATE)
        self.send_header("ETag", tag)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("X-Content-Type-Options", "nosniff")
        if held:
            self.end_headers()
            return
        self.send_header("Content-Type", TYPES.get(target.suffix, "application/octet-stream"))
        self.send_header("Content-Length", str(len(body)))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.end_headers()
        if with_body:
            self.wfile.write(body)

    def do_GET(self):
        self.respond(True)

    def do_HEAD(self):
        self.respond(False)

    def log_message(self, format, *args):
        if os.environ.get("SKYHURLERS_SERVER_LOG"):
            super().log_message(format, *args)


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.splitlines()[-1], file=sys.stderr)
        return 2
    Handler.root = Path(sys.argv[1]).resolve()
    try:
        port = int(sys.argv[2]) if len(sys.argv) == 3 else 8080
    except ValueError:
        port = -1
    if not 0 <= port <= 65535:
        print(f"not a port: {sys.argv[2]}", file=sys.stderr)
        return 2
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
    print(f"Skyhurlers is at http://127.0.0.1:{server.server_address[1]}/  (Ctrl+C stops the server)",
          flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
