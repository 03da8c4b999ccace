#!/usr/bin/env python3
"""Finishes the browser build's site folder once everything else is in it:

  - sw.js, the service worker, from sw.js.in: its cache is named after a hash of every file of
    the build, so each build that changes anything gets a new cache (and the old one goes);
  - NAME.gz beside each file worth compressing (gzip -9, no time stamp: the same input gives the
    same bytes), for servers that send precompressed files (web/serve.py).

    finish_site.py SITE_DIR SW_TEMPLATE
"""
import gzip
import hashlib
import json
import os
import sys

# Files worth a compressed copy (PNG pictures are compressed already).
COMPRESSIBLE = (".html", ".js", ".css", ".wasm", ".data", ".webmanifest", ".json", ".svg")
SKIP = ("sw.js",)


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    site, template = argv[1], argv[2]
    names = sorted(
        n
        for n in os.listdir(site)
        if os.path.isfile(os.path.join(site, n)) and not n.endswith((".gz", ".tmp")) and n not in SKIP
    )
    digest = hashlib.sha256()
    for name in names:
        digest.update(name.encode() + b"\0")
        with open(os.path.join(site, name), "rb") as f:
            digest.update(hashlib.sha256(f.read()).digest())
    build = digest.hexdigest()[:16]

    # What the worker caches: the page (as "./", the address it is opened at), then its files.
    files = ["./"] + [n for n in names if n != "index.html"]
    with open(template, encoding="utf-8") as f:
        text = f.read().replace("@BUILD_HASH@", build).replace("@FILES@", json.dumps(files))
    write(os.path.join(site, "sw.js"), text.encode())

    for name in names + ["sw.js"]:
        if not name.endswith(COMPRESSIBLE):
            continue
        with open(os.path.join(site, name), "rb") as f:
            data = f.read()
        packed = gzip.compress(data, compresslevel=9, mtime=0)
        if len(packed) < len(data):
            write(os.path.join(site, name + ".gz"), packed)
        elif os.path.exists(os.path.join(site, name + ".gz")):
            os.remove(os.path.join(site, name + ".gz"))
    print(f"site finished: build {build}, {len(files)} files cached by the service worker")
    return 0


def write(path, data):
    """Replaces `path` with `data` all at once (a server never sends half a file)."""
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
