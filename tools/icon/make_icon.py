#!/usr/bin/env python3
"""Draws the 24x24 true-colour window icon: a board with a chip and a lit LED."""
import struct
import sys
import zlib

W = H = 24
pcb, edge, chip, pin, led, glow, hole = (
    (22, 110, 60), (12, 70, 36), (30, 30, 34), (200, 200, 190),
    (230, 30, 30), (255, 150, 120), (210, 180, 60))

px = [[None] * W for _ in range(H)]
for y in range(2, 22):
    for x in range(2, 22):
        corner = (x in (2, 21)) and (y in (2, 21))
        if not corner:
            px[y][x] = edge if x in (2, 21) or y in (2, 21) else pcb
for y in range(8, 18):
    for x in range(7, 15):
        px[y][x] = chip
for y in range(9, 17, 2):
    px[y][5] = px[y][6] = pin
    px[y][15] = px[y][16] = pin
for (x, y) in ((4, 4), (19, 4), (4, 19), (19, 19)):
    px[y][x] = hole
for y in range(4, 8):
    for x in range(16, 20):
        d = (x - 17.5) ** 2 + (y - 5.5) ** 2
        if d <= 2.6:
            px[y][x] = led if d > 0.6 else glow

raw = bytearray()
for row in px:
    raw.append(0)
    for p in row:
        raw += bytes(p + (255,)) if p else bytes((0, 0, 0, 0))

def chunk(tag, data):
    c = tag + data
    return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
open(sys.argv[1] if len(sys.argv) > 1 else "korvane.png", "wb").write(png)
