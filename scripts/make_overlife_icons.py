#!/usr/bin/env python3
"""Draws the over-life list's blank icon, the picture that stands where curve rows show their
check box, at 16 and 32 pixels. Run from the repository root; it rewrites its files in
resources/images/.
"""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from make_motion_path_icons import png  # noqa: E402

OUT = Path("resources/images")

if __name__ == "__main__":
    OUT.mkdir(parents=True, exist_ok=True)
    for size, name in ((16, "transparent"), (32, "transparent@2x")):
        png(OUT / f"{name}.png", size, [[(0, 0, 0, 0)] * size for _ in range(size)])
