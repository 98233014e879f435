#!/usr/bin/env python3
"""Draws the composite-shot panel's and the Layout panel's tool-button icons, its clock and filter pictures and the
slice cursor, at 16 and 32 pixels; the tone curve editor's preset icons and carets, the levels carets, and the
colour wheels' disc (100 pixels), hue handle (122) and tonal range rings (114), at 1x and 2x.

Every button icon comes in four states: normal, "-hover", "-checked" and "-disabled". Each glyph
is a list of simple shapes in a 16 x 16 unit square, drawn with 4 x 4 supersampling into an RGBA
PNG with the standard library alone. Run from the repository root; it rewrites the files it
names in resources/images/ (but for the few other widgets already own) and prints the resource lines for resources/Style.qrc.
"""
import math
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from make_motion_path_icons import png, render  # noqa: E402

OUT = Path("resources/images")
# Existing pictures of other widgets that share a name with a state drawn here.
KEEP = {"hand-hover", "key-frame-full-checked", "key-frame-full-disabled"}

STATES = {
    "": (170, 170, 170, 255),
    "-hover": (230, 230, 230, 255),
    "-checked": (18, 176, 255, 255),
    "-disabled": (90, 90, 90, 255),
}


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, w):
    return lambda x, y: (r - w) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def polygon(points):
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            (x0, y0), (x1, y1) = points[i], points[(i + 1) % n]
            if (y0 > y) != (y1 > y) and x < (x1 - x0) * (y - y0) / (y1 - y0) + x0:
                hit = not hit
        return hit
    return inside


def line(x0, y0, x1, y1, w):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        px, py = x0 + t * dx, y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (w / 2) ** 2
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def diamond(cx, cy, r):
    return polygon([(cx, cy - r), (cx + r, cy), (cx, cy + r), (cx - r, cy)])


def curve(f, w):
    """The graph of f over x in 2..14 as a thick line."""
    segments = []
    for i in range(12):
        xa, xb = 2 + i, 3 + i
        segments.append(line(xa, f(xa), xb, f(xb), w))
    return union(*segments)


GLYPHS = {
    "pointer": polygon([(4, 2), (12, 10), (8.5, 10), (10.5, 14), (9, 14.6), (7, 10.6), (4, 13)]),
    "hand": union(rect(4, 7, 12, 13), rect(4.5, 3, 6, 8), rect(6.8, 2, 8.3, 8), rect(9.1, 2.5, 10.6, 8),
                  rect(11.2, 4, 12.5, 9), polygon([(4, 9), (2, 7), (1.5, 8), (4, 12)])),
    "slice": union(polygon([(9, 1.5), (11.5, 1.5), (7, 10), (5, 9)]), rect(4, 10, 6.5, 14.5)),
    "stretch": union(line(2, 8, 14, 8, 1.5), polygon([(1.5, 8), (5, 4.5), (5, 11.5)]),
                     polygon([(14.5, 8), (11, 4.5), (11, 11.5)]), rect(7.2, 3, 8.8, 13)),
    "cog-properties-information": minus(
        union(ring(8, 8, 5.5, 2.2), *[disc(8 + 5.6 * math.cos(a * math.pi / 4), 8 + 5.6 * math.sin(a * math.pi / 4),
                                           1.4) for a in range(8)]),
        disc(8, 8, 3.2)),
    "magnet": union(minus(ring(8, 7, 6, 2.6), rect(0, 7, 16, 16)), rect(2, 7, 4.6, 11), rect(11.4, 7, 14, 11),
                    rect(2, 12, 4.6, 14), rect(11.4, 12, 14, 14)),
    "add-composite-shot": union(minus(rect(1.5, 3, 11, 12.5), rect(3, 4.5, 9.5, 11)), rect(11.5, 9, 13, 15),
                                rect(9.25, 11.25, 15.25, 12.75)),
    "new-add-plus": union(rect(7.2, 2.5, 8.8, 13.5), rect(2.5, 7.2, 13.5, 8.8)),
    "key-frame-previous": union(diamond(10, 8, 4.5), polygon([(1.5, 8), (5, 4.5), (5, 11.5)])),
    "key-frame-full": diamond(8, 8, 5.5),
    "key-frame-next": union(diamond(6, 8, 4.5), polygon([(14.5, 8), (11, 4.5), (11, 11.5)])),
    "key-frame": minus(diamond(8, 8, 5.5), diamond(8, 8, 3.5)),
    "key-frame-hold": union(rect(3, 3, 13, 13)),
    "key-frame-easy-ease": union(disc(8, 8, 5.5)),
    "key-frame-ease-in": union(polygon([(2.5, 8), (8, 2.5), (8, 13.5)]), minus(disc(8, 8, 5.5), rect(0, 0, 8, 16))),
    "key-frame-ease-out": union(polygon([(13.5, 8), (8, 2.5), (8, 13.5)]), minus(disc(8, 8, 5.5), rect(8, 0, 16, 16))),
    "key-frame-manual-bezier": union(diamond(8, 8, 3.5), line(1.5, 12, 14.5, 4, 1.2), disc(1.8, 12, 1.5),
                                     disc(14.2, 4, 1.5)),
    "animation-graph": union(curve(lambda x: 8 - 5 * math.sin((x - 2) / 12 * math.pi * 2), 1.5), rect(1, 14, 15, 15),
                             rect(1, 1, 2, 15)),
    "auto-scale": union(polygon([(8, 1), (11.5, 5), (4.5, 5)]), polygon([(8, 15), (11.5, 11), (4.5, 11)]),
                        rect(7.2, 5, 8.8, 11), rect(2, 7.4, 14, 8.6)),
    "render-timeline": union(minus(rect(1.5, 3.5, 14.5, 12.5), rect(3, 5, 13, 11)),
                             polygon([(6, 6), (11, 8), (6, 10)])),
    "export-video": union(minus(rect(1.5, 5, 10.5, 13.5), rect(3, 6.5, 9, 12)), line(7, 9.5, 13.5, 3, 1.6),
                          polygon([(14.5, 2), (14.5, 7), (9.5, 2)])),
    # The zoom control's buttons.
    "zoom-out": union(ring(6.5, 6.5, 5, 1.6), line(10, 10, 14.5, 14.5, 2.2), rect(4, 5.8, 9, 7.2)),
    "zoom-in": union(ring(6.5, 6.5, 5, 1.6), line(10, 10, 14.5, 14.5, 2.2), rect(4, 5.8, 9, 7.2), rect(5.8, 4, 7.2, 9)),
    # The Layout panel's transform buttons.
    "mirror-vertical": union(polygon([(1.5, 13), (6.5, 3), (6.5, 13)]), minus(polygon([(14.5, 13), (9.5, 3), (9.5, 13)]),
                             polygon([(12.3, 11.8), (10.7, 8), (10.7, 11.8)])),
                             *[rect(7.4, y, 8.6, y + 1.5) for y in (1.5, 4.5, 7.5, 10.5, 13.5)]),
    "mirror-horizontal": union(polygon([(3, 1.5), (13, 6.5), (3, 6.5)]), minus(polygon([(3, 14.5), (13, 9.5), (3, 9.5)]),
                               polygon([(4.2, 12.3), (8, 10.7), (4.2, 10.7)])),
                               *[rect(x, 7.4, x + 1.5, 8.6) for x in (1.5, 4.5, 7.5, 10.5, 13.5)]),
    "anticlockwise90": union(minus(ring(8.5, 8.5, 5.5, 1.6), rect(0, 0, 8.5, 8.5)),
                             polygon([(8.5, 0.5), (8.5, 6), (4.5, 3.2)])),
    "clockwise90": union(minus(ring(7.5, 8.5, 5.5, 1.6), rect(7.5, 0, 16, 8.5)),
                         polygon([(7.5, 0.5), (7.5, 6), (11.5, 3.2)])),
    "linked": union(minus(ring(5.5, 8, 4, 1.5), rect(7, 6.5, 16, 9.5)), minus(ring(10.5, 8, 4, 1.5), rect(0, 6.5, 9, 9.5)),
                    rect(5, 7.3, 11, 8.7)),
    # The Layout panel's align and distribute buttons: the reference line and the boxes.
    "align-left": union(rect(1.5, 1.5, 2.8, 14.5), rect(4, 3.5, 14, 6.5), rect(4, 9.5, 10, 12.5)),
    "align-horizontally": union(rect(7.35, 1.5, 8.65, 14.5), rect(2.5, 3.5, 13.5, 6.5), rect(4.5, 9.5, 11.5, 12.5)),
    "align-right": union(rect(13.2, 1.5, 14.5, 14.5), rect(2, 3.5, 12, 6.5), rect(6, 9.5, 12, 12.5)),
    "align-top": union(rect(1.5, 1.5, 14.5, 2.8), rect(3.5, 4, 6.5, 14), rect(9.5, 4, 12.5, 10)),
    "align-vertically": union(rect(1.5, 7.35, 14.5, 8.65), rect(3.5, 2.5, 6.5, 13.5), rect(9.5, 4.5, 12.5, 11.5)),
    "align-bottom": union(rect(1.5, 13.2, 14.5, 14.5), rect(3.5, 2, 6.5, 12), rect(9.5, 6, 12.5, 12)),
    "distribute-top": union(*[rect(1.5, y, 14.5, y + 1.1) for y in (1.5, 6.5, 11.5)],
                            *[rect(x, y + 1.6, x + 3, y + 3.6) for x, y in ((2, 1.5), (6.5, 6.5), (11, 11.5))]),
    "distribute-vertically": union(*[rect(1.5, y - 0.55, 14.5, y + 0.55) for y in (3, 8, 13)],
                                   *[rect(x, y - 1.5, x + 3, y + 1.5) for x, y in ((2, 3), (6.5, 8), (11, 13))]),
    "distribute-bottom": union(*[rect(1.5, y - 1.1, 14.5, y) for y in (4.5, 9.5, 14.5)],
                               *[rect(x, y - 3.6, x + 3, y - 1.6) for x, y in ((2, 4.5), (6.5, 9.5), (11, 14.5))]),
    "distribute-left": union(*[rect(x, 1.5, x + 1.1, 14.5) for x in (1.5, 6.5, 11.5)],
                             *[rect(x + 1.6, y, x + 3.6, y + 3) for x, y in ((1.5, 2), (6.5, 6.5), (11.5, 11))]),
    "distribute-horizontally": union(*[rect(x - 0.55, 1.5, x + 0.55, 14.5) for x in (3, 8, 13)],
                                     *[rect(x - 1.5, y, x + 1.5, y + 3) for x, y in ((3, 2), (8, 6.5), (13, 11))]),
    "distribute-right": union(*[rect(x - 1.1, 1.5, x, 14.5) for x in (4.5, 9.5, 14.5)],
                              *[rect(x - 3.6, y, x - 1.6, y + 3) for x, y in ((4.5, 2), (9.5, 6.5), (14.5, 11))]),
    # The tone curve editor's preset buttons: the S-curve and the straight curve in a frame.
    "curves-s": union(minus(rect(1, 1, 15, 15), rect(2, 2, 14, 14)),
                      curve(lambda x: 8 + 5.5 * math.cos((x - 2) / 12 * math.pi), 1.5)),
    "curves-straight": union(minus(rect(1, 1, 15, 15), rect(2, 2, 14, 14)), line(2.5, 13.5, 13.5, 2.5, 1.5)),
}

# The names above whose style-sheet rules this script prints (the Layout panel's buttons).
LAYOUT_ICONS = ["mirror-vertical", "mirror-horizontal", "anticlockwise90", "clockwise90", "linked", "align-left",
                "align-horizontally", "align-right", "align-top", "align-vertically", "align-bottom",
                "distribute-top", "distribute-vertically", "distribute-bottom", "distribute-left",
                "distribute-horizontally", "distribute-right"]

# The names above whose style-sheet rules this script prints (the tone curve editor's presets).
CURVE_ICONS = ["curves-s", "curves-straight"]

# Plain pictures (one state).
PICTURES = {
    "clock": (union(ring(8, 8, 6.5, 1.5), line(8, 8, 8, 4, 1.4), line(8, 8, 11, 9.5, 1.4)), (170, 170, 170, 255)),
    "filter": (polygon([(1.5, 2.5), (14.5, 2.5), (9.5, 8.5), (9.5, 14), (6.5, 12.5), (6.5, 8.5)]),
               (170, 170, 170, 255)),
}


def cursor_slice():
    # A blade over a white-edged dark outline, readable on light and dark timelines.
    blade = union(polygon([(9, 1.5), (11.5, 1.5), (7, 10), (5, 9)]), rect(4, 10, 6.5, 14.5))
    edge = lambda x, y: any(blade(x + dx, y + dy) for dx in (-0.8, 0, 0.8) for dy in (-0.8, 0, 0.8))
    return [(edge, (0, 0, 0, 255)), (blade, (255, 255, 255, 255))]


def caret(fill, edge):
    """A caret of the levels and curve editors: a triangle pointing up, its edge in another colour."""
    outer = polygon([(8, 1.5), (14.5, 14.5), (1.5, 14.5)])
    inner = polygon([(8, 4.2), (12.6, 13.3), (3.4, 13.3)])
    return [(outer, edge), (inner, fill)]


CARETS = {
    "black-caret": caret((0, 0, 0, 255), (200, 200, 200, 255)),
    "white-caret": caret((255, 255, 255, 255), (40, 40, 40, 255)),
    "gray-caret": caret((128, 128, 128, 255), (30, 30, 30, 255)),
    "caret-up": caret((170, 170, 170, 255), (30, 30, 30, 255)),
}


def hue_colour(hue):
    """The colour of a hue in degrees at full saturation and value, as the colour wheels grade it."""
    h = (hue % 360.0) / 60.0
    x = 1.0 - abs(h % 2.0 - 1.0)
    return [(1, x, 0), (x, 1, 0), (0, 1, x), (0, x, 1), (x, 0, 1), (1, 0, x)][min(5, int(h))]


def picture(path, size, colour_at, ss=3):
    """An RGBA picture of size x size pixels from colour_at(u, v) -> (r, g, b, a) in 0..1 over the
    unit square, averaged over ss x ss samples a pixel."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(ss):
                for sx in range(ss):
                    r, g, b, a = colour_at((px + (sx + 0.5) / ss) / size, (py + (sy + 0.5) / ss) / size)
                    acc = [acc[0] + r * a, acc[1] + g * a, acc[2] + b * a, acc[3] + a]
            a = acc[3] / (ss * ss)
            if a <= 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(int(round(min(1.0, acc[i] / (ss * ss) / a) * 255)) for i in range(3))
                           + (int(round(a * 255)),))
        rows.append(row)
    png(path, size, rows)


def wheel_disc(u, v):
    """The wheel's disc: the hue turning clockwise from red at the top, white at the centre."""
    dx, dy = u - 0.5, v - 0.5
    r = math.hypot(dx, dy) * 2
    if r > 1:
        return (0, 0, 0, 0)
    hue = math.degrees(math.atan2(dx, -dy)) % 360
    colour = hue_colour(hue)
    return tuple(0.85 * (1 - r + r * c) for c in colour) + (1.0,)


def wheel_handle(u, v):
    """The wheel's hue handle, turned by the widget: a marker at the top of its 122-pixel square,
    on the rim around the disc."""
    x, y = u * 122, v * 122
    inside = polygon([(61, 11.5), (56, 3), (66, 3)])(x, y)
    edge = polygon([(61, 13.5), (54.5, 2), (67.5, 2)])(x, y)
    if inside:
        return (0.9, 0.9, 0.9, 1.0)
    return (0.1, 0.1, 0.1, 1.0) if edge else (0, 0, 0, 0)


def wheel_ring(shade):
    """A tonal range's ring behind its wheel, lit as the range: dark, mid or light grey."""
    def colour_at(u, v):
        r = math.hypot(u - 0.5, v - 0.5) * 114
        if 50 <= r <= 57:
            return (shade, shade, shade, 1.0)
        return (0, 0, 0, 0)
    return colour_at


# The colour wheels' pictures and their sizes at 1x: the disc, the handle and the three rings.
WHEEL_PICTURES = {
    "color-wheel": (100, wheel_disc),
    "color-wheel-handle": (122, wheel_handle),
    "color-wheel-highlights": (114, wheel_ring(0.85)),
    "color-wheel-midtones": (114, wheel_ring(0.55)),
    "color-wheel-shadows": (114, wheel_ring(0.25)),
}


def write(name, layers, lines):
    for size, suffix in ((16, ""), (32, "@2x")):
        path = OUT / f"{name}{suffix}.png"
        # Pictures drawn for other widgets under the same name are theirs to keep.
        if path.exists() and name in KEEP:
            continue
        png(path, size, render(size, layers))
        lines.append(f"    <file>images/{name}{suffix}.png</file>")


def main():
    lines = []
    for name, shape in GLYPHS.items():
        for state, colour in STATES.items():
            write(name + state, [(shape, colour)], lines)
    for name, (shape, colour) in PICTURES.items():
        write(name, [(shape, colour)], lines)
    write("cursor-slice", cursor_slice(), lines)
    for name, layers in CARETS.items():
        write(name, layers, lines)
    for name, (size, colour_at) in WHEEL_PICTURES.items():
        for scale, suffix in ((1, ""), (2, "@2x")):
            picture(OUT / f"{name}{suffix}.png", size * scale, colour_at)
            lines.append(f"    <file>images/{name}{suffix}.png</file>")
    print("\n".join(lines))
    print()
    print("\n".join(style_rules(LAYOUT_ICONS + CURVE_ICONS)))


def style_rules(names):
    """The style-sheet rules that show each state's picture on a button naming it in "icon-image"."""
    rules = []
    for name in names:
        for state, pseudo in (("", ""), ("-hover", ":hover"), ("-checked", ":checked"), ("-disabled", ":disabled")):
            rules.append(f'QToolButton[icon-image="{name}"]::left-arrow{pseudo} '
                         f"{{ image: url(:/images/images/{name}{state}.png); }}")
        rules.append("")
    return rules


if __name__ == "__main__":
    main()
