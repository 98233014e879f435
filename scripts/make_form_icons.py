#!/usr/bin/env python3
"""Draws the pictures of forms that the icon theme has no fitting icon for, at 16 and 32 pixels:
the tool buttons of the direction editor's anchor grid (eight arrows and a centre dot) and the Text
panel's small-caps and justified-alignment buttons, each in the four states of the other panel
icons (normal, "-hover", "-checked" and "-disabled"); the Text panel's field labels and the
conflict mark of the shortcut and settings forms, in the label colour alone.

Run from the repository root; it writes the files it names in resources/images/ and prints the
resource lines for resources/Style.qrc and the style rules for the style sheet.
"""
import math
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from make_motion_path_icons import png, render  # noqa: E402
from make_panel_icons import STATES, disc, line, minus, polygon, rect, ring, style_rules, union  # noqa: E402

OUT = Path("resources/images")


def arrow(angle):
    """An arrow from the centre towards `angle` (degrees, 0 pointing right, counted clockwise)."""
    a = math.radians(angle)
    dx, dy = math.cos(a), math.sin(a)
    tip = (8 + 6 * dx, 8 + 6 * dy)
    base = (8 + 1.5 * dx, 8 + 1.5 * dy)
    side = (-dy, dx)
    head = (8 + 2.2 * dx, 8 + 2.2 * dy)
    return union(line(8 - 5 * dx, 8 - 5 * dy, base[0], base[1], 1.8),
                 polygon([tip, (head[0] + 3.6 * side[0], head[1] + 3.6 * side[1]),
                          (head[0] - 3.6 * side[0], head[1] - 3.6 * side[1])]))


def lines_of(widths, align):
    """Four text lines: the first three full, the last `widths` wide, set `align`."""
    shapes = [rect(2, y, 14, y + 1.4) for y in (2.5, 5.5, 8.5)]
    if align == "left":
        shapes.append(rect(2, 11.5, 2 + widths, 12.9))
    elif align == "right":
        shapes.append(rect(14 - widths, 11.5, 14, 12.9))
    else:
        shapes.append(rect(8 - widths / 2, 11.5, 8 + widths / 2, 12.9))
    return union(*shapes)


def letter_t(x0, x1, top, bottom, stroke):
    middle = (x0 + x1) / 2
    return union(rect(x0, top, x1, top + stroke), rect(middle - stroke / 2, top, middle + stroke / 2, bottom))


GLYPHS = {
    # The direction editor's anchor grid.
    "top-left": arrow(225),
    "top": arrow(270),
    "top-right": arrow(315),
    "left": arrow(180),
    "center": disc(8, 8, 3),
    "right": arrow(0),
    "bottom-left": arrow(135),
    "bottom": arrow(90),
    "bottom-right": arrow(45),
    # The Text panel: a tall capital beside a small one, and justified paragraphs whose last line
    # is set left, centred or right.
    "smallcaps": union(letter_t(1.5, 8.5, 2.5, 13.5, 1.8), letter_t(9.5, 14.5, 7, 13.5, 1.5)),
    "text-left-justified": lines_of(7, "left"),
    "text-center-justified": lines_of(7, "center"),
    "text-right-justified": lines_of(7, "right"),
}


def arrow_between(x0, y0, x1, y1):
    """A thin double-headed arrow from (x0, y0) to (x1, y1)."""
    dx, dy = x1 - x0, y1 - y0
    length = math.hypot(dx, dy)
    ux, uy = dx / length, dy / length
    sx, sy = -uy * 2.2, ux * 2.2

    def head(tx, ty, ox, oy):
        bx, by = tx + ox * 2.8, ty + oy * 2.8
        return polygon([(tx, ty), (bx + sx, by + sy), (bx - sx, by - sy)])
    return union(line(x0, y0, x1, y1, 1.3), head(x0, y0, ux, uy), head(x1, y1, -ux, -uy))


def letter_a(x0, x1, top, bottom, stroke):
    middle = (x0 + x1) / 2
    bar = top + (bottom - top) * 0.62
    return union(line(x0 + stroke / 2, bottom, middle, top, stroke), line(middle, top, x1 - stroke / 2, bottom, stroke),
                 rect(x0 + (x1 - x0) * 0.25, bar, x1 - (x1 - x0) * 0.25, bar + stroke * 0.8))


def text_lines(x0, x1, ys):
    return union(*[rect(x0, y, x1, y + 1.3) for y in ys])


def checker(x0, y0, x1, y1, cell):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        return (int((x - x0) // cell) + int((y - y0) // cell)) % 2 == 0
    return union(inside, minus(rect(x0, y0, x1, y1), rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1)))


def exclamation(cx):
    return union(rect(cx - 1, 2, cx + 1, 10), disc(cx, 13, 1.3))


LABEL_COLOUR = (170, 170, 170, 255)

# The Text panel's field labels and the conflict mark: one picture each.
LABELS = {
    "font": letter_a(2, 14, 2, 14, 2),
    "font-size": union(letter_a(1, 10, 2, 14, 1.8), letter_a(10, 15, 8, 14, 1.3)),
    "font-color": union(letter_a(3, 13, 1.5, 10.5, 1.8), rect(2, 12.5, 14, 14.5)),
    "font-outline-size": union(minus(rect(2, 2, 14, 14), rect(4.5, 4.5, 11.5, 11.5))),
    "line-height": union(text_lines(7, 15, (3, 7.5, 12)), arrow_between(3, 1.5, 3, 14.5)),
    "letter-spacing": union(letter_a(1, 7, 2, 10, 1.5), letter_a(9, 15, 2, 10, 1.5), arrow_between(1.5, 13, 14.5, 13)),
    "letter-scaling-vertical": union(letter_t(1.5, 9.5, 2, 14, 1.8), arrow_between(12.5, 1.5, 12.5, 14.5)),
    "letter-scaling-horizontal": union(letter_t(3, 13, 1.5, 10, 1.8), arrow_between(1.5, 13.5, 14.5, 13.5)),
    "baseline-shift": union(letter_t(1.5, 8.5, 2, 11, 1.6), rect(1, 13, 15, 14.2), arrow_between(12.5, 2, 12.5, 11.5)),
    "text-background-color": union(rect(2, 3, 14, 13)),
    "text-background-horizontal-expansion": union(minus(rect(4.5, 3, 11.5, 13), rect(6, 4.5, 10, 11.5)),
                                                  arrow_between(0.8, 8, 4, 8), arrow_between(12, 8, 15.2, 8)),
    "text-background-vertical-expansion": union(minus(rect(3, 4.5, 13, 11.5), rect(4.5, 6, 11.5, 10)),
                                                arrow_between(8, 0.8, 8, 4), arrow_between(8, 12, 8, 15.2)),
    "text-background-opacity": checker(2, 2, 14, 14, 3),
    "text-background-radius": union(minus(ring(13, 13, 10, 1.6), union(rect(0, 13, 16, 16), rect(13, 0, 16, 16))),
                                    rect(1.4, 13, 3, 15), rect(13, 1.4, 15, 3)),
    "text-left-indent": union(text_lines(7, 15, (2.5, 6, 9.5, 13)), polygon([(1.5, 5), (5, 8), (1.5, 11)])),
    "text-right-indent": union(text_lines(1, 9, (2.5, 6, 9.5, 13)), polygon([(14.5, 5), (11, 8), (14.5, 11)])),
    "text-first-line-indent": union(rect(7, 2.5, 15, 3.8), text_lines(1, 15, (6, 9.5, 13)),
                                    polygon([(1.5, 0.8), (5, 3.2), (1.5, 5.6)])),
    "text-top-indent": union(text_lines(2, 14, (8, 11, 14)), polygon([(5, 1), (11, 1), (8, 5)])),
    "text-bottom-indent": union(text_lines(2, 14, (1.5, 4.5, 7.5)), polygon([(5, 15), (11, 15), (8, 11)])),
    "text-gap-before-paragraph": union(text_lines(2, 14, (9, 12, 15)), arrow_between(8, 0.8, 8, 7.2)),
    "text-gap-after-paragraph": union(text_lines(2, 14, (0.5, 3.5, 6.5)), arrow_between(8, 8.8, 8, 15.2)),
    "exclamation-double": union(exclamation(5), exclamation(11)),
}


def main():
    lines = []
    for name, shape in GLYPHS.items():
        for state, colour in STATES.items():
            for size, suffix in ((16, ""), (32, "@2x")):
                png(OUT / f"{name}{state}{suffix}.png", size, render(size, [(shape, colour)]))
                lines.append(f"    <file>images/{name}{state}{suffix}.png</file>")
    for name, shape in LABELS.items():
        for size, suffix in ((16, ""), (32, "@2x")):
            png(OUT / f"{name}{suffix}.png", size, render(size, [(shape, LABEL_COLOUR)]))
            lines.append(f"    <file>images/{name}{suffix}.png</file>")
    print("\n".join(lines))
    print()
    print("\n".join(style_rules(list(GLYPHS))))


if __name__ == "__main__":
    main()
