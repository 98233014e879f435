#!/usr/bin/env python3
"""Draws the editing timeline's tool cursors at 32 pixels and @2x (64): the slip and slide cursors
(hot spot in the centre) and the track-select cursors, forwards (hot spot on the arrow tip at
(30, 10)) and backwards (tip at (1, 10)), for all tracks (a doubled arrow) and for one track
(a single arrow, shown while Shift is held); and the clip edge cursors shown over a clip's
edges and body (hot spot in the centre): resize, ripple and rate stretch for each edge, roll,
slip and slide. Also the template mark that a bar shows after its title and the mark at the left
of a transition's box (16 pixels and @2x, plain and "-hover" for a selected item).

Shapes are in a 16 x 16 unit square (one unit is two pixels at 1x), drawn with the panel icons'
helpers. Run from the repository root; it rewrites the files it names in resources/images/ and
prints the resource lines for resources/Style.qrc.
"""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from make_motion_path_icons import png, render  # noqa: E402
from make_panel_icons import line, minus, polygon, rect, ring, union  # noqa: E402

OUT = Path("resources/images")
DARK = (0, 0, 0, 255)
LIGHT = (255, 255, 255, 255)
RED = (220, 40, 40, 255)


def outlined(shape, width=0.7):
    """A white shape on a dark edge, readable on light and dark rows."""
    edge = lambda x, y: any(shape(x + dx, y + dy) for dx in (-width, 0, width) for dy in (-width, 0, width))
    return [(edge, DARK), (shape, LIGHT)]


def arrow_right(tip_x, tip_y, length):
    """A horizontal arrow whose tip stands at (tip_x, tip_y)."""
    head = polygon([(tip_x, tip_y), (tip_x - 3.0, tip_y - 2.5), (tip_x - 3.0, tip_y + 2.5)])
    return union(head, rect(tip_x - length, tip_y - 0.8, tip_x - 2.9, tip_y + 0.8))


def mirrored(shape):
    return lambda x, y: shape(16.0 - x, y)


def track_select(single):
    # The tip at unit (15, 5): pixel (30, 10) at 1x.
    shape = arrow_right(15.0, 5.0, 9.0)
    if not single:
        shape = union(shape, arrow_right(15.0, 11.0, 9.0))
    shape = union(shape, rect(4.0, 2.0, 5.2, 14.0))
    return shape


def slip_or_slide(slide):
    # Two arrows apart from a bar in the centre; the slide cursor has brackets about the bar.
    bar = rect(7.3, 4.0, 8.7, 12.0)
    arrows = union(arrow_right(15.0, 8.0, 5.0), mirrored(arrow_right(15.0, 8.0, 5.0)))
    shape = union(bar, arrows)
    if slide:
        shape = union(shape, rect(5.0, 3.0, 6.0, 13.0), rect(10.0, 3.0, 11.0, 13.0))
    layers = outlined(shape)
    # The small "not here" mark of a tool that waits for a clip.
    layers += [(ring(12.5, 13.0, 2.6, 0.9), RED), (line(10.8, 14.7, 14.2, 11.3, 0.9), RED)]
    return layers


def edge_cursor(style):
    """A bar at the edge with an arrow pointing out of the clip (to the left); the ripple
    cursor adds a bracket behind the bar, the stretch cursor a second, opposite arrow."""
    bar = rect(7.3, 3.0, 8.7, 13.0)
    shape = union(bar, mirrored(arrow_right(15.0, 8.0, 7.0)))
    if style == "ripple":
        shape = union(shape, rect(8.7, 3.0, 11.0, 4.2), rect(8.7, 11.8, 11.0, 13.0))
    elif style == "stretch":
        shape = union(shape, arrow_right(15.0, 8.0, 6.0))
        shape = union(shape, rect(5.0, 3.0, 6.2, 13.0))
    return shape


def rolling():
    # Two bars, the cut between them, arrows to both sides.
    shape = union(rect(6.0, 3.0, 7.2, 13.0), rect(8.8, 3.0, 10.0, 13.0))
    return union(shape, arrow_right(15.5, 8.0, 5.0), mirrored(arrow_right(15.5, 8.0, 5.0)))


def slip_or_slide_valid(slide):
    bar = rect(7.3, 4.0, 8.7, 12.0)
    shape = union(bar, arrow_right(15.0, 8.0, 5.0), mirrored(arrow_right(15.0, 8.0, 5.0)))
    if slide:
        shape = union(shape, rect(5.0, 3.0, 6.0, 13.0), rect(10.0, 3.0, 11.0, 13.0))
    return outlined(shape)


CURSORS = {
    "cursor-resize-left": outlined(edge_cursor("resize")),
    "cursor-resize-right": outlined(mirrored(edge_cursor("resize"))),
    "cursor-ripple-left": outlined(edge_cursor("ripple")),
    "cursor-ripple-right": outlined(mirrored(edge_cursor("ripple"))),
    "cursor-stretch-left": outlined(edge_cursor("stretch")),
    "cursor-stretch-right": outlined(mirrored(edge_cursor("stretch"))),
    "cursor-rolling": outlined(rolling()),
    "cursor-slip": slip_or_slide_valid(False),
    "cursor-slide": slip_or_slide_valid(True),
    "cursor-slip-invalid": slip_or_slide(False),
    "cursor-slide-invalid": slip_or_slide(True),
    "cursor-all-track-forward": outlined(track_select(False)),
    "cursor-single-track-forward": outlined(track_select(True)),
    "cursor-all-track-backward": outlined(mirrored(track_select(False))),
    "cursor-single-track-backward": outlined(mirrored(track_select(True))),
}

# A framed "T": the clip plays its own copy of a template shot.
TEMPLATE = union(minus(rect(1.5, 1.5, 14.5, 14.5), rect(3, 3, 13, 13)), rect(5, 5, 11, 6.6), rect(7.2, 5, 8.8, 11.5))
# Two overlapping frames, the left one fading: the mark at the left of a transition's box.
TRANSITION = union(
    minus(rect(1.5, 3.5, 10.5, 12.5), rect(3, 5, 9, 11)),
    rect(5.5, 3.5, 14.5, 12.5),
)
MARKS = {
    "template": [(TEMPLATE, (170, 170, 170, 255))],
    "template-hover": [(TEMPLATE, (230, 230, 230, 255))],
    "file-transition": [(TRANSITION, (170, 170, 170, 255))],
    "file-transition-hover": [(TRANSITION, (230, 230, 230, 255))],
}


def main():
    lines = []
    for name, layers in CURSORS.items():
        for size, suffix in ((32, ""), (64, "@2x")):
            png(OUT / f"{name}{suffix}.png", size, render(size, layers))
            lines.append(f"    <file>images/{name}{suffix}.png</file>")
    for name, layers in MARKS.items():
        for size, suffix in ((16, ""), (32, "@2x")):
            png(OUT / f"{name}{suffix}.png", size, render(size, layers))
            lines.append(f"    <file>images/{name}{suffix}.png</file>")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
