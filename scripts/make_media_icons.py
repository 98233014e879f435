#!/usr/bin/env python3
"""Draws the bin's row icons (16 x 16 PNGs) into resources/images.

Each file kind is a sheet with a folded corner and a mark of its own; folders are a folder
shape, open or closed, with a lock for the fixed group folders. The "-hover" and "-rollover"
variants are the selected look: the same drawing, lighter.
"""
import os
import struct
import sys
import zlib

SIZE = 16


def png(pixels):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def canvas():
    return [[(0, 0, 0, 0) for _ in range(SIZE)] for _ in range(SIZE)]


def fill(pixels, x0, y0, x1, y1, colour):
    for y in range(max(0, y0), min(SIZE, y1 + 1)):
        for x in range(max(0, x0), min(SIZE, x1 + 1)):
            pixels[y][x] = colour


def sheet(pixels, paper, edge):
    fill(pixels, 2, 1, 13, 14, edge)
    fill(pixels, 3, 2, 12, 13, paper)
    # folded corner
    for i in range(4):
        for x in range(13 - 3 + i, 14):
            pixels[1 + i][x] = (0, 0, 0, 0)
    fill(pixels, 9, 2, 9, 5, edge)
    fill(pixels, 9, 5, 12, 5, edge)


def mark(pixels, kind, ink):
    if kind == "video":
        for y in range(6, 12):
            w = 3 - abs(y - 9) if y < 12 else 0
            fill(pixels, 6, y, 6 + max(0, w) + (1 if y in (8, 9) else 0), y, ink)
    elif kind == "audio":
        fill(pixels, 8, 6, 8, 11, ink)
        fill(pixels, 8, 6, 10, 6, ink)
        fill(pixels, 6, 10, 7, 12, ink)
    elif kind == "offline":
        for i in range(5):
            pixels[7 + i][5 + i] = ink
            pixels[7 + i][9 - i] = ink
    elif kind == "picture":
        fill(pixels, 5, 7, 10, 12, ink)
        fill(pixels, 6, 8, 9, 11, (255, 255, 255, 255))
        fill(pixels, 6, 10, 9, 11, ink)
    elif kind == "blank":
        fill(pixels, 5, 7, 10, 11, ink)
    elif kind == "shot":
        fill(pixels, 5, 7, 8, 10, ink)
        fill(pixels, 7, 9, 10, 12, ink)
        fill(pixels, 8, 10, 9, 11, (255, 255, 255, 255))
    elif kind == "3d":
        fill(pixels, 5, 8, 8, 11, ink)
        fill(pixels, 7, 6, 10, 9, ink)
        fill(pixels, 8, 7, 9, 8, (255, 255, 255, 255))


def folder(pixels, body, edge, opened, locked, ink):
    fill(pixels, 1, 3, 6, 4, edge)
    fill(pixels, 1, 4, 14, 13, edge)
    fill(pixels, 2, 5, 13, 12, body)
    if opened:
        fill(pixels, 2, 7, 14, 7, edge)
        fill(pixels, 3, 8, 14, 12, tuple(min(255, c + 30) if i < 3 else c for i, c in enumerate(body)))
    if locked:
        fill(pixels, 9, 8, 13, 12, ink)
        fill(pixels, 10, 6, 12, 7, ink)
        fill(pixels, 11, 7, 11, 7, body)
        fill(pixels, 11, 10, 11, 11, body)


def lighter(colour, amount=50):
    return tuple(min(255, c + amount) if i < 3 else c for i, c in enumerate(colour))


def main(out):
    files = {
        "file-video": ("video", (70, 120, 200, 255)),
        "file-audio": ("audio", (60, 160, 90, 255)),
        "file-offline": ("offline", (200, 60, 60, 255)),
        "file-picture": ("picture", (200, 140, 40, 255)),
        "blank": ("blank", (120, 120, 120, 255)),
        "composite-shot": ("shot", (140, 80, 190, 255)),
        "three-d-unrolled": ("3d", (40, 160, 170, 255)),
    }
    for name, (kind, ink) in files.items():
        for suffix, light in (("", 0), ("-hover", 50)):
            pixels = canvas()
            sheet(pixels, lighter((225, 225, 225, 255), light // 2), lighter((110, 110, 110, 255), light))
            mark(pixels, kind, lighter(ink, light))
            with open(os.path.join(out, name + suffix + ".png"), "wb") as f:
                f.write(png(pixels))
    folders = {
        "folder": (False, False, ""), "folder-rollover": (False, False, "x"),
        "folder-open": (True, False, ""), "folder-open-rollover": (True, False, "x"),
        "folder-locked": (False, True, ""), "folder-locked-hover": (False, True, "x"),
        "folder-locked-open": (True, True, ""), "folder-locked-open-hover": (True, True, "x"),
    }
    for name, (opened, locked, hover) in folders.items():
        light = 50 if hover else 0
        pixels = canvas()
        folder(pixels, lighter((200, 160, 70, 255), light), lighter((130, 100, 40, 255), light), opened, locked,
               lighter((90, 90, 90, 255), light))
        with open(os.path.join(out, name + ".png"), "wb") as f:
            f.write(png(pixels))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources", "images"))
