#!/usr/bin/env python3
"""Serves the browser build's site folder over HTTP, as `./play --web` and the browser test do.

Like `python3 -m http.server`, plus what a phone needs:
  - a file with a precompressed copy beside it (NAME.gz, written at build time) is sent as that
    copy with `Content-Encoding: gzip` when the request's Accept-Encoding takes gzip, and always
    with `Vary: Accept-Encoding`;
  - the right content types for WebAssembly, the packed data and the web app manifest;
  - `Cache-Control: no-cache`, so that a new build is seen at once (offline play is the service
    worker's business, not the HTTP cache's).
Paths are resolved by http.server's own translate_path: nothing outside the folder is served.

    serve.py [--bind ADDRESS] [--directory DIR] [PORT]     (127.0.0.1, the current folder, 8080)
"""
import argparse
import email.utils
import functools
import http.server
import os
import re
import sys

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".png": "image/png",
    ".svg": "image/svg+xml",
}


def accepts_gzip(header):
    """Whether an Accept-Encoding value takes gzip (by name or `*`, with a q above 0)."""
    for part in (header or "").split(","):
        fields = [f.strip() for f in part.split(";")]
        name = fields[0].lower()
        if name not in ("gzip", "x-gzip", "*"):
            continue
        q = 1.0
        for f in fields[1:]:
            m = re.fullmatch(r"q\s*=\s*([0-9.]+)", f)
            if m:
                try:
                    q = float(m.group(1))
                except ValueError:
                    q = 0.0
        if q > 0:
            return True
    return False


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            if not self.path.split("?", 1)[0].endswith("/"):
                return super().send_head()  # the redirect to the folder's address
            path = os.path.join(path, "index.html")
        packed = path + ".gz"
        if not os.path.isfile(path) or not os.path.isfile(packed):
            return super().send_head()
        if not accepts_gzip(self.headers.get("Accept-Encoding")):
            self._plain_vary = True
            return super().send_head()
        try:
            f = open(packed, "rb")
        except OSError:
            return super().send_head()
        stat = os.fstat(f.fileno())
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(stat.st_size))
        self.send_header("Last-Modified", email.utils.formatdate(stat.st_mtime, usegmt=True))
        self.end_headers()
        return f

    def send_response(self, code, message=None):
        super().send_response(code, message)
        # A file that has a compressed copy varies by encoding even when sent plain.
        if getattr(self, "_plain_vary", False):
            self.send_header("Vary", "Accept-Encoding")
            self._plain_vary = False


def main(argv):
    parser = argparse.ArgumentParser(description="Serves the browser build with precompressed files.")
    parser.add_argument("--bind", default="127.0.0.1", help="address to listen on (default 127.0.0.1)")
    parser.add_argument("--directory", default=os.getcwd(), help="the folder to serve")
    parser.add_argument("port", nargs="?", type=int, default=8080, help="port (0: any free one)")
    args = parser.parse_args(argv[1:])
    if not 0 <= args.port <= 65535:
        parser.error(f"the port must be from 0 to 65535, got {args.port}")
    handler = functools.partial(Handler, directory=args.directory)
    server_class = http.server.ThreadingHTTPServer
    if ":" in args.bind:
        import socket

        class V6(http.server.ThreadingHTTPServer):
            address_family = socket.AF_INET6

        server_class = V6
    with server_class((args.bind, args.port), handler) as server:
        host, port = server.server_address[:2]
        print(f"Serving HTTP on {host} port {port} (http://{host}:{port}/) ...", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            print("\nstopped", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
