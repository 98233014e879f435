#!/usr/bin/env python3
"""Draws the track headers' switch icons (lock, unlock, video on and off, sound on and off, and the
track/clip envelope toggle) and the media bin's primary-shot switch (a star, filled when on) at 16
and 32 pixels, each with its "-hover" and "-disabled" variants.

Built with the panel icons' shapes and writer (4 x 4 supersampled RGBA PNGs, standard library
alone). Run from the repository root; it rewrites its files in resources/images/ and prints the
resource lines for resources/Style.qrc and the style-sheet rules for resources/Style/StyleSheet.css.
"""
import math
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from make_panel_icons import STATES, curve, diamond, line, minus, polygon, rect, ring, union, write  # noqa: E402

SHACKLE = minus(ring(8, 6, 3.6, 1.5), rect(0, 6, 16, 16))
BODY = rect(3.5, 7.5, 12.5, 14)
CAMERA = union(rect(2, 5, 10.5, 11.5), polygon([(10.5, 8.2), (14.5, 5.2), (14.5, 11.3)]))
SPEAKER = union(rect(2, 6, 4.8, 10), polygon([(4.8, 6), (8.5, 3), (8.5, 13), (4.8, 10)]))



def star(cx, cy, outer, inner):
    points = []
    for i in range(10):
        r = outer if i % 2 == 0 else inner
        a = math.pi / 2 + i * math.pi / 5
        points.append((cx + r * math.cos(a), cy - r * math.sin(a)))
    return polygon(points)


STAR = star(8, 8.6, 6.8, 2.8)

GLYPHS = {
    "lock": union(SHACKLE, BODY),
    "unlock": union(minus(ring(11, 5, 3.2, 1.5), rect(0, 5, 16, 16)), rect(12.7, 5, 14.2, 7.5), BODY),
    "video-on": CAMERA,
    "video-off": union(minus(CAMERA, line(1.5, 14, 14.5, 2, 3.0)), line(1.5, 14, 14.5, 2, 1.3)),
    "sound-on": union(SPEAKER, minus(ring(8.5, 8, 4, 1.2), rect(0, 0, 9.5, 16))),
    "sound-off": union(SPEAKER, line(10, 5.5, 14.5, 10.5, 1.3), line(10, 10.5, 14.5, 5.5, 1.3)),
    "keyframe-track-object": union(curve(lambda x: 8 + 3 * ((x - 8) / 6) ** 2 - 2, 1.2), diamond(8, 10, 2.2)),
    "keyframe-track-object-checked": union(rect(1.5, 13, 14.5, 14.5),
                                           curve(lambda x: 8 + 3 * ((x - 8) / 6) ** 2 - 2, 1.2),
                                           diamond(8, 10, 2.2)),
    "primary-comp-on": STAR,
    "primary-comp-off": minus(STAR, star(8, 8.6, 4.6, 1.6)),
}

# Which picture a switch shows: its "special-style", then the picture when checked and unchecked.
SWITCHES = [
    ("item-lock", "lock", "unlock"),
    ("visible", "video-on", "video-off"),
    ("mute", "sound-off", "sound-on"),
    ("editorTrackGraph", "keyframe-track-object-checked", "keyframe-track-object"),
    ("primary-comp", "primary-comp-on", "primary-comp-off"),
]


def style_rules():
    rules = []
    for style, checked, unchecked in SWITCHES:
        for picture, pseudo in ((unchecked, ""), (checked, ":checked")):
            for state, extra in (("", ""), ("-hover", ":hover"), ("-disabled", ":disabled")):
                rules.append(f'QToolButton[special-style="{style}"]::left-arrow{pseudo}{extra} '
                             f"{{ image: url(:/images/images/{picture}{state}.png); }}")
        rules.append("")
    return rules


def main():
    lines = []
    for name, shape in GLYPHS.items():
        for state in ("", "-hover", "-disabled"):
            write(name + state, [(shape, STATES[state])], lines)
    print("\n".join(lines))
    print()
    print("\n".join(style_rules()))


if __name__ == "__main__":
    main()
