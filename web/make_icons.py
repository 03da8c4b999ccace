#!/usr/bin/env python3
"""Draws the home-screen icons of the browser build: a perfume bottle on the game's pink, as
PNG files of the given sizes (written with zlib by hand: no imaging library needed).

    make_icons.py OUTPUT_DIR SIZE...     writes OUTPUT_DIR/icon-SIZE.png for each SIZE

The drawing is made of signed distances (negative inside), one pixel of anti-aliasing, and keeps
to the middle 80% of the square so that a launcher may cut it to a circle ("maskable").
"""
import math
import os
import struct
import sys
import zlib


def box(px, py, cx, cy, hx, hy, r):
    dx = abs(px - cx) - hx + r
    dy = abs(py - cy) - hy + r
    ox, oy = max(dx, 0.0), max(dy, 0.0)
    return math.hypot(ox, oy) + min(max(dx, dy), 0.0) - r


def circle(px, py, cx, cy, r):
    return math.hypot(px - cx, py - cy) - r


def over(dst, src, a):
    return tuple(d + (s - d) * a for d, s in zip(dst, src))


def pixel(u, v):
    """The colour at (u, v) in 0..1 coordinates, y down."""
    # Background: the game's pink, lighter at the top.
    c = over((0.965, 0.875, 0.89), (0.93, 0.74, 0.78), v)
    layers = [
        # Shadow under the bottle.
        (lambda: box(u, v, 0.5, 0.83, 0.22, 0.025, 0.025) + 0.01, (0.72, 0.5, 0.56)),
        # Glass body.
        (lambda: box(u, v, 0.5, 0.6, 0.2, 0.2, 0.07), (0.98, 0.95, 0.97)),
        # The perfume inside.
        (lambda: max(box(u, v, 0.5, 0.6, 0.17, 0.17, 0.05), 0.5 - v), (0.86, 0.3, 0.48)),
        # The label.
        (lambda: box(u, v, 0.5, 0.63, 0.09, 0.06, 0.015), (1.0, 0.97, 0.9)),
        # The neck and the golden cap.
        (lambda: box(u, v, 0.5, 0.37, 0.045, 0.04, 0.01), (0.95, 0.9, 0.93)),
        (lambda: box(u, v, 0.5, 0.27, 0.085, 0.065, 0.02), (0.86, 0.66, 0.24)),
        # A highlight on the glass.
        (lambda: box(u, v, 0.375, 0.57, 0.018, 0.12, 0.018), (1.0, 1.0, 1.0)),
        # The heart on the label.
        (lambda: heart(u, v, 0.5, 0.635, 0.035), (0.86, 0.3, 0.48)),
    ]
    return c, layers


def heart(u, v, cx, cy, s):
    a = circle(u, v, cx - s * 0.5, cy - s * 0.2, s * 0.55)
    b = circle(u, v, cx + s * 0.5, cy - s * 0.2, s * 0.55)
    # A triangle pointing down, as the intersection of two half-planes and a top bound.
    k = 0.7071
    t = max((u - cx) * k + (v - cy - s) * k, -(u - cx) * k + (v - cy - s) * k, cy - s * 0.3 - v)
    return min(a, b, t)


def draw(size):
    rows = []
    aa = 1.0 / size
    for y in range(size):
        row = bytearray([0])  # filter: none
        v = (y + 0.5) / size
        for x in range(size):
            u = (x + 0.5) / size
            c, layers = pixel(u, v)
            for shape, colour in layers:
                d = shape()
                a = min(max(0.5 - d / aa, 0.0), 1.0)
                if a > 0:
                    c = over(c, colour, a)
            row += bytes(int(round(min(max(ch, 0.0), 1.0) * 255)) for ch in c)
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, raw):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)  # 8-bit RGB
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    for text in argv[2:]:
        size = int(text)
        if not 16 <= size <= 1024:
            print(f"error: icon size {size} is not between 16 and 1024", file=sys.stderr)
            return 2
        path = os.path.join(out, f"icon-{size}.png")
        tmp = path + ".tmp"
        with open(tmp, "wb") as f:
            f.write(png(size, draw(size)))
        os.replace(tmp, path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
