#!/usr/bin/env python3
"""Draws the particle textures shipped with the editor, white with their shape in the alpha
channel, 64 x 64 pixels each: a soft dot, a ring, a star, a smoke puff and a spark into the
"Particles" folder, and a burst, a flare and a tongued flash for the muzzle flash into the
"MuzzleFlash" folder of the textures folder given as the only argument (both made when missing).
Files already there are left alone unless --force is given.
"""
import math
import random
import struct
import sys
import zlib
from pathlib import Path

SIZE = 64


def png(path, size, alpha):
    """An RGBA picture, white, with `alpha(x, y)` (0..1, centre-relative units -1..1) as its coverage."""
    rows = []
    for py in range(size):
        row = bytearray(b"\0")
        for px in range(size):
            x = (px + 0.5) / size * 2.0 - 1.0
            y = (py + 0.5) / size * 2.0 - 1.0
            a = max(0.0, min(1.0, alpha(x, y)))
            row += bytes((255, 255, 255, int(round(a * 255))))
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
    path.write_bytes(data)


def soft_dot(x, y):
    r = math.hypot(x, y)
    return (1.0 - r) ** 2 if r < 1.0 else 0.0


def ring(x, y):
    r = math.hypot(x, y)
    return math.exp(-(((r - 0.7) / 0.12) ** 2))


def star(x, y):
    r = math.hypot(x, y)
    if r >= 1.0:
        return 0.0
    a = math.atan2(y, x)
    # Five points: the edge's radius swings between 0.3 and 1 around the turn, sharply at the tips.
    edge = 0.3 + 0.7 * abs(math.cos(2.5 * a)) ** 12
    return max(0.0, min(1.0, (edge - r) * 8.0)) * (1.0 - 0.3 * r)


_PUFFS = [(random.Random(7).uniform(-0.35, 0.35), random.Random(11 + i).uniform(-0.35, 0.35),
           random.Random(23 + i).uniform(0.3, 0.55)) for i in range(7)]


def smoke_puff(x, y):
    total = 0.0
    for i, (cx, _, radius) in enumerate(_PUFFS):
        cy = _PUFFS[(i + 3) % len(_PUFFS)][1]
        d = math.hypot(x - cx * (1 if i % 2 else -1), y - cy) / radius
        if d < 1.0:
            total += 0.35 * (1.0 - d * d)
    return min(1.0, total) * max(0.0, 1.0 - math.hypot(x, y))


def spark(x, y):
    # A bright core with a long thin streak across and a shorter one down.
    core = math.exp(-(x * x + y * y) / 0.01)
    across = math.exp(-(y * y) / 0.002) * max(0.0, 1.0 - abs(x))
    down = math.exp(-(x * x) / 0.002) * max(0.0, 1.0 - abs(y) * 1.6)
    return min(1.0, core + across + 0.6 * down)


def burst(x, y):
    # A hot round centre fading out through a ragged edge of eleven uneven lobes.
    r = math.hypot(x, y)
    if r >= 1.0:
        return 0.0
    a = math.atan2(y, x)
    edge = 0.55 + 0.25 * math.cos(11 * a) * math.cos(3 * a + 0.7) + 0.15 * math.cos(5 * a + 1.9)
    body = max(0.0, min(1.0, (edge - r) * 6.0))
    return min(1.0, body * (1.0 - 0.4 * r) + math.exp(-(r * r) / 0.03))


def flare(x, y):
    # Long along x, thin across: bright at the root, tapering to a point at both ends.
    along = max(0.0, 1.0 - abs(x))
    width = 0.05 + 0.3 * along
    return math.exp(-(y * y) / (width * width)) * along ** 0.7


def tongues(x, y):
    # Four flame tongues round a small core, each narrowing towards its tip.
    r = math.hypot(x, y)
    if r >= 1.0:
        return 0.0
    a = math.atan2(y, x)
    spread = 0.15 + 0.5 * (1.0 - r)
    tongue = math.exp(-((math.sin(2 * a) / spread) ** 2)) * (1.0 - r)
    return min(1.0, tongue * 1.6 + math.exp(-(r * r) / 0.02))


TEXTURES = {
    "Particles": {
        "Soft Dot": soft_dot,
        "Ring": ring,
        "Star": star,
        "Smoke Puff": smoke_puff,
        "Spark": spark,
    },
    "MuzzleFlash": {
        "Burst": burst,
        "Flare": flare,
        "Tongues": tongues,
    },
}


def main(argv):
    args = [a for a in argv[1:] if a != "--force"]
    if len(args) != 1:
        print("usage: make_particle_textures.py [--force] <textures folder>", file=sys.stderr)
        return 2
    for set_name, textures in TEXTURES.items():
        folder = Path(args[0]) / set_name
        folder.mkdir(parents=True, exist_ok=True)
        for name, alpha in textures.items():
            path = folder / (name + ".png")
            if path.exists() and "--force" not in argv:
                continue
            png(path, SIZE, alpha)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
