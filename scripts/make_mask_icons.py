#!/usr/bin/env python3
"""Draws the mask controls' path point pictures and the checked origin crosshair at 16 and 32 pixels.

Built with the motion path icons' shapes and writer (4 x 4 supersampled RGBA PNGs, standard
library alone). Run from the repository root; it rewrites its files in resources/images/.
"""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from make_motion_path_icons import DARK, png, render, square  # noqa: E402

OUT = Path("resources/images")


def cross(half, width):
    return lambda x, y: (abs(x - 8) <= width and abs(y - 8) <= half) or (abs(y - 8) <= width and abs(x - 8) <= half)


def ring(radius, width):
    return lambda x, y: (radius - width) ** 2 <= (x - 8) ** 2 + (y - 8) ** 2 <= radius * radius


ICONS = {
    # A path point: a hollow square, filled bright blue while selected, pressed or under the pointer.
    "mask-point-handle": [(square(4.0), DARK), (square(3.0), (230, 230, 230, 255)), (square(1.8), (40, 40, 40, 220))],
    "mask-point-handle-checked": [(square(4.5), DARK), (square(3.5), (18, 176, 255, 255))],
    # The origin of a selected mask: the crosshair in the checked colour.
    "crosshairs-checked": [(cross(7.0, 1.5), DARK), (ring(5.0, 2.0), DARK), (cross(6.0, 0.6), (18, 176, 255, 255)),
                           (ring(4.5, 1.0), (18, 176, 255, 255))],
}

if __name__ == "__main__":
    OUT.mkdir(parents=True, exist_ok=True)
    for name, layers in ICONS.items():
        png(OUT / f"{name}.png", 16, render(16, layers))
        png(OUT / f"{name}@2x.png", 32, render(32, layers))
