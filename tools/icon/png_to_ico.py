#!/usr/bin/env python3
"""Packs the window icon's PNGs into one .ico for the Windows program's
resources and its installer.

usage: png_to_ico.py korvane.ico korvane-16.png korvane-24.png ...
Each image goes in as the PNG it is, which Windows takes since Vista.
"""
import struct
import sys

images = []
for path in sys.argv[2:]:
    png = open(path, "rb").read()
    assert png[:8] == b"\x89PNG\r\n\x1a\n" and png[12:16] == b"IHDR"
    images.append((struct.unpack(">II", png[16:24]), png))
images.sort(key=lambda image: image[0])

header = struct.pack("<HHH", 0, 1, len(images))
entries, data = b"", b""
offset = len(header) + 16 * len(images)
for (width, height), png in images:
    # 256 is written as 0.
    entries += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(png), offset + len(data))
    data += png
open(sys.argv[1], "wb").write(header + entries + data)
