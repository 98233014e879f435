#!/usr/bin/env python3
"""Draws the effects browser's row icons at 16 and 32 pixels: one glyph per kind of effect (2D,
OpenFX, "ae", audio, geometry, behaviour, built-in 3D) and of preset (plain, 2D, 3D), each in the
states normal, "-disabled" and "-hover", and the hover states of the plain folder (closed and
open), which the browser uses for folders on disk.

Shapes are drawn with the standard library alone (see make_motion_path_icons.py). Run from the
repository root; it rewrites the files it names in resources/images/ and prints their resource
lines for resources/Style.qrc.
"""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from make_motion_path_icons import png, render  # noqa: E402
from make_panel_icons import disc, line, polygon, rect, ring  # noqa: E402

OUT = Path("resources/images")

STATES = {
    "": 1.0,
    "-disabled": 0.45,
    "-hover": 1.35,
}


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def shade(colour, factor):
    r, g, b, a = colour
    return tuple(min(255, int(c * factor)) for c in (r, g, b)) + (a,)


def letters_f():
    return union(rect(9, 9, 10.3, 14.5), rect(9, 9, 14, 10.3), rect(9, 11.3, 12.8, 12.5))


# name: list of (shape, colour)
GLYPHS = {
    "effect-2d-plugin": [(union(rect(2, 3, 12, 13)), (84, 160, 230, 255)), (rect(4, 5, 10, 11), (30, 60, 95, 255))],
    "effect-ofx-plugin": [(ring(8, 8, 6.5, 2), (230, 150, 60, 255)), (disc(8, 8, 2.2), (230, 150, 60, 255))],
    "effect-ae-plugin": [(polygon([(8, 1.5), (14.5, 14.5), (1.5, 14.5)]), (170, 110, 230, 255)),
                         (polygon([(8, 6.5), (11, 12.5), (5, 12.5)]), (60, 35, 90, 255))],
    "effect-audio": [(union(rect(2, 6, 5, 10), polygon([(5, 6), (10, 2), (10, 14), (5, 10)])), (90, 200, 120, 255)),
                     (line(12, 5, 14, 3, 1.2), (90, 200, 120, 255)), (line(12, 11, 14, 13, 1.2), (90, 200, 120, 255))],
    "effect-geometry-plugin": [(polygon([(8, 1.5), (14, 5), (14, 11), (8, 14.5), (2, 11), (2, 5)]),
                                (220, 190, 70, 255)),
                               (polygon([(8, 4.5), (11.5, 6.5), (11.5, 9.5), (8, 11.5), (4.5, 9.5), (4.5, 6.5)]),
                                (90, 75, 25, 255))],
    "effect-behavior-plugin": [(line(2, 13, 7, 4, 2), (230, 90, 120, 255)), (line(7, 4, 14, 12, 2),
                                                                                  (230, 90, 120, 255)),
                               (disc(7, 4, 2), (255, 200, 210, 255))],
    "effect-3d-particle": [(disc(5, 5, 2.2), (120, 220, 240, 255)), (disc(11, 6, 1.6), (120, 220, 240, 255)),
                           (disc(7, 11, 1.8), (120, 220, 240, 255)), (disc(12.5, 12, 1.2), (120, 220, 240, 255))],
    "preset-": [(rect(3, 1.5, 13, 14.5), (200, 200, 200, 255)), (rect(5, 4, 11, 5), (80, 80, 80, 255)),
                (rect(5, 7, 11, 8), (80, 80, 80, 255)), (rect(5, 10, 9, 11), (80, 80, 80, 255))],
    "preset-2d": [(rect(2, 1.5, 12, 14.5), (84, 160, 230, 255)), (rect(4, 4, 10, 5), (30, 60, 95, 255)),
                  (letters_f(), (255, 255, 255, 255))],
    "preset-3d": [(rect(2, 1.5, 12, 14.5), (120, 220, 240, 255)), (rect(4, 4, 10, 5), (30, 80, 95, 255)),
                  (disc(11.5, 11.5, 3), (255, 255, 255, 255))],
}

FOLDERS = {
    "folder-hover": [(union(rect(1.5, 4, 14.5, 13.5), rect(1.5, 2.5, 6.5, 4)), (240, 205, 120, 255))],
    "folder-open-hover": [(union(rect(1.5, 2.5, 6.5, 4), rect(1.5, 4, 13, 6)), (240, 205, 120, 255)),
                          (polygon([(3, 6.5), (15, 6.5), (13, 13.5), (1.5, 13.5)]), (250, 220, 140, 255))],
}


def write(name, layers, lines):
    for size, suffix in ((16, ""), (32, "@2x")):
        png(OUT / f"{name}{suffix}.png", size, render(size, layers))
        lines.append(f"    <file>images/{name}{suffix}.png</file>")


def main():
    lines = []
    for name, layers in GLYPHS.items():
        for state, factor in STATES.items():
            write(name + state, [(shape, shade(colour, factor)) for shape, colour in layers], lines)
    for name, layers in FOLDERS.items():
        write(name, layers, lines)
    print("\n".join(lines))


if __name__ == "__main__":
    main()
