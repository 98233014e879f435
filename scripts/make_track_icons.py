#!/usr/bin/env python3
"""Draws the Track panel's track-control icons (a frame back, back, forward, a frame forward and
pause) at 16 and 32 pixels, in the four states of the panel icons: normal, "-hover", "-checked"
and "-disabled".

Built with the panel icons' shapes and writer (4 x 4 supersampled RGBA PNGs, standard library
alone). Run from the repository root; it rewrites its files in resources/images/ and prints the
resource lines for resources/Style.qrc and the style-sheet rules for resources/Style/StyleSheet.css.
"""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from make_panel_icons import STATES, polygon, rect, style_rules, union, write  # noqa: E402

GLYPHS = {
    "frame-previous": union(rect(2.5, 3, 4.3, 13), polygon([(13, 3), (5, 8), (13, 13)])),
    "play-backwards": polygon([(11.5, 2.5), (3, 8), (11.5, 13.5)]),
    "play": polygon([(4.5, 2.5), (13, 8), (4.5, 13.5)]),
    "frame-next": union(rect(11.7, 3, 13.5, 13), polygon([(3, 3), (11, 8), (3, 13)])),
    "pause": union(rect(4, 3, 6.8, 13), rect(9.2, 3, 12, 13)),
}


def main():
    lines = []
    for name, shape in GLYPHS.items():
        for state, colour in STATES.items():
            write(name + state, [(shape, colour)], lines)
    print("\n".join(lines))
    print()
    print("\n".join(style_rules(list(GLYPHS))))


if __name__ == "__main__":
    main()
