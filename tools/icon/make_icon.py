#!/usr/bin/env python3
"""Draws the true-colour window icon: a board with a chip and a lit LED.

usage: make_icon.py [DIR]   writes DIR/korvane-<size>.png for every size
The picture is laid out on a 24-unit grid. At 24 px each pixel is sampled
at its centre, which gives the hand-placed pixels exactly. 16 and 32 px are
those pixels with rows and columns of plain board or chip left out or
doubled, so that pins and holes stay one pixel; the larger sizes are drawn
from the grid, 8 x 8 samples to a pixel, so that their curves are smooth.
"""
import math
import os
import struct
import sys
import zlib

SIZES = (16, 24, 32, 48, 64, 128, 256)

pcb, edge, chip, pin, led, glow, hole = (
    (22, 110, 60), (12, 70, 36), (30, 30, 34), (200, 200, 190),
    (230, 30, 30), (255, 150, 120), (210, 180, 60))


def in_rounded(x, y, x0, y0, x1, y1, r):
    if not (x0 <= x < x1 and y0 <= y < y1):
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def colour_at(x, y):
    """The colour at point (x, y) of the 24-unit grid, None where clear."""
    # The LED, drawn last: a ring of red around a bright centre.
    d = (x - 18) ** 2 + (y - 6) ** 2
    if d <= 2.6:
        return led if d > 0.6 else glow
    for hx, hy in ((4, 4), (19, 4), (4, 19), (19, 19)):
        if (x - hx - 0.5) ** 2 + (y - hy - 0.5) ** 2 <= 0.25:
            return hole
    for py in range(9, 17, 2):
        if py <= y < py + 1 and (5 <= x < 7 or 15 <= x < 17):
            return pin
    if 7 <= x < 15 and 8 <= y < 18:
        return chip
    # The board: cut corners at 24 px, rounded ones above.
    if in_rounded(x, y, 3, 3, 21, 21, 0.8):
        return pcb
    if in_rounded(x, y, 2, 2, 22, 22, 1.8):
        return edge
    return None


# The 24 px rows and columns each small size keeps, in order: margins, plain
# board, and the chip's rows and columns between its pins go first.
RESIZED = {
    16: ([1, 2, 4, 5, 7, 8, 9, 11, 13, 14, 16, 17, 18, 19, 21, 22],
         [1, 2, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 19, 21, 22]),
    32: ([0, 0, 1, 2, 3, 3, 4, 5, 6, 7, 8, 8, 9, 10, 10, 11, 12, 12, 13, 14, 14, 15, 16, 17, 18, 19, 20, 20,
          21, 22, 23, 23],
         [0, 0, 1, 2, 3, 3, 4, 5, 6, 7, 8, 8, 9, 10, 11, 12, 13, 14, 15, 16, 16, 17, 17, 18, 18, 19, 20, 20,
          21, 22, 23, 23]),
}


def draw(size):
    if size in RESIZED:
        columns, rows = RESIZED[size]
        full = draw(24)
        return [b"".join(full[y][4 * x:4 * x + 4] for x in columns) for y in rows]
    unit = 24 / size
    samples = 1 if size == 24 else 8
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r = g = b = a = 0
            for sy in range(samples):
                for sx in range(samples):
                    c = colour_at((px + (sx + 0.5) / samples) * unit, (py + (sy + 0.5) / samples) * unit)
                    if c:
                        r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            if a:
                row += bytes((round(r / a), round(g / a), round(b / a), round(255 * a / samples ** 2)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(tag, data):
        c = tag + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    for size in SIZES:
        with open(os.path.join(out, f"korvane-{size}.png"), "wb") as f:
            f.write(png(size, draw(size)))
