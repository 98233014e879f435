#!/usr/bin/env python3
"""Draws offline-media300.png: what the renderer shows for media whose file is missing.

A 300 x 300 RGBA picture: a white warning triangle with a dark exclamation mark on a red-pink
field. Run from this folder: python3 draw_offline_media.py
"""
import struct
import zlib

SIZE = 300
FIELD = (226, 74, 102, 255)
WHITE = (255, 255, 255, 255)
DARK = (38, 30, 34, 255)


def inside_triangle(x, y):
    # Apex at the top centre, base near the bottom; the sides slope one half pixel a row.
    top, bottom = 50, 250
    if y < top or y > bottom:
        return False
    half = (y - top) * 0.575
    return abs(x - SIZE / 2) <= half


def pixel(x, y):
    if not inside_triangle(x + 0.5, y + 0.5):
        return FIELD
    cx = SIZE / 2
    # The mark: a bar and a dot below it.
    if abs(x + 0.5 - cx) <= 11 and 115 <= y <= 195:
        return DARK
    if (x + 0.5 - cx) ** 2 + (y + 0.5 - 220) ** 2 <= 12 ** 2:
        return DARK
    return WHITE


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(SIZE)) for y in range(SIZE))
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
       + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
with open("offline-media300.png", "wb") as f:
    f.write(png)
