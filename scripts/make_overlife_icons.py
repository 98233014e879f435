#!/usr/bin/env python3
"""Draws the over-life list's blank icon, the picture that stands where curve rows show their
check box, and the Lifetime panel's four preset curves (normal, hover, checked and disabled) at
16 and 32 pixels. Run from the repository root; it rewrites its files in resources/images/.
"""
import math
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from make_motion_path_icons import png, render  # noqa: E402

OUT = Path("resources/images")

# Each preset as points of a polyline in the 16 x 16 unit box (y grows downwards).
CURVES = {
    "graph-flat": [(2.0, 8.0), (14.0, 8.0)],
    "graph-decline": [(2.0, 4.0), (14.0, 12.0)],
    "graph-curve-down": [(2.0, 10.0), (5.0, 4.0), (14.0, 12.0)],
    "graph-curve-up": [(2.0 + 12.0 * t / 16, 13.0 - 9.0 * (t / 16) ** 2) for t in range(17)],
}

STATES = {
    "": (200, 200, 200, 255),
    "-hover": (255, 255, 255, 255),
    "-checked": (18, 176, 255, 255),
    "-disabled": (110, 110, 110, 255),
}


def near_polyline(points, width):
    def inside(x, y):
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            dx, dy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
            if math.hypot(x - (ax + t * dx), y - (ay + t * dy)) <= width:
                return True
        return False
    return inside


def baseline(x, y):
    return 1.5 <= x <= 14.5 and 14.0 <= y <= 14.75


if __name__ == "__main__":
    OUT.mkdir(parents=True, exist_ok=True)
    for size, name in ((16, "transparent"), (32, "transparent@2x")):
        png(OUT / f"{name}.png", size, [[(0, 0, 0, 0)] * size for _ in range(size)])
    for curve, points in CURVES.items():
        for state, colour in STATES.items():
            faint = colour[:3] + (110,)
            layers = [(baseline, faint), (near_polyline(points, 0.85), colour)]
            for size, suffix in ((16, ""), (32, "@2x")):
                png(OUT / f"{curve}{state}{suffix}.png", size, render(size, layers))
