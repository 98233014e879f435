#!/usr/bin/env python3
"""Draws the motion path icons (key frame points and tangent handles) at 16 and 32 pixels.

Each icon is built from simple shapes with 4 x 4 supersampling and written as an RGBA PNG with
the standard library alone. Run from the repository root; it rewrites resources/images/.
"""
import struct
import zlib
from pathlib import Path

OUT = Path("resources/images")


def png(path, size, pixels):
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in pixels)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    path.write_bytes(data)


def render(size, layers):
    """layers: list of (inside(x, y) -> bool in unit coordinates 0..16, (r, g, b, a)) painted in order."""
    ss = 4
    pixels = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied
            for sy in range(ss):
                for sx in range(ss):
                    x = (px + (sx + 0.5) / ss) * 16.0 / size
                    y = (py + (sy + 0.5) / ss) * 16.0 / size
                    c = [0.0, 0.0, 0.0, 0.0]
                    for inside, (r, g, b, a) in layers:
                        if inside(x, y):
                            fa = a / 255.0
                            c = [r / 255.0 * fa + c[0] * (1 - fa), g / 255.0 * fa + c[1] * (1 - fa),
                                 b / 255.0 * fa + c[2] * (1 - fa), fa + c[3] * (1 - fa)]
                    for i in range(4):
                        acc[i] += c[i]
            n = ss * ss
            a = acc[3] / n
            if a <= 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(int(round(min(1.0, acc[i] / n / a) * 255)) for i in range(3)) + (int(round(a * 255)),))
        pixels.append(row)
    return pixels


def square(half):
    return lambda x, y: abs(x - 8) <= half and abs(y - 8) <= half


def disc(radius):
    return lambda x, y: (x - 8) ** 2 + (y - 8) ** 2 <= radius * radius


DARK = (20, 20, 20, 230)
ICONS = {
    # Key frame points: a square with a dark rim; hollow grey when not selected, white when
    # selected, amber under the pointer.
    "control-point-disabled": [(square(4.5), DARK), (square(3.5), (200, 200, 200, 255)), (square(2.2), (60, 60, 60, 200))],
    "control-point-checked": [(square(4.5), DARK), (square(3.5), (255, 255, 255, 255))],
    "control-point-hover": [(square(5.0), DARK), (square(4.0), (255, 196, 64, 255))],
    # Tangent handles: a small disc with a dark rim; white ring normally, filled amber when
    # pressed or under the pointer.
    "mask-bezier-handle": [(disc(4.0), DARK), (disc(3.0), (235, 235, 235, 255)), (disc(1.8), (40, 40, 40, 220))],
    "mask-bezier-handle-checked": [(disc(4.5), DARK), (disc(3.5), (255, 196, 64, 255))],
}

if __name__ == "__main__":
    OUT.mkdir(parents=True, exist_ok=True)
    for name, layers in ICONS.items():
        png(OUT / f"{name}.png", 16, render(16, layers))
        png(OUT / f"{name}@2x.png", 32, render(32, layers))
