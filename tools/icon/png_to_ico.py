#!/usr/bin/env python3
"""Wraps the window icon's PNG in an .ico for the Windows program's resources.

usage: png_to_ico.py korvane.png korvane.ico
The icon holds the PNG as it is, which Windows takes since Vista.
"""
import struct
import sys

png = open(sys.argv[1], "rb").read()
assert png[:8] == b"\x89PNG\r\n\x1a\n" and png[12:16] == b"IHDR"
width, height = struct.unpack(">II", png[16:24])
header = struct.pack("<HHH", 0, 1, 1)
entry = struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(png), 6 + 16)
open(sys.argv[2], "wb").write(header + entry + png)
