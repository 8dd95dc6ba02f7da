#!/usr/bin/env python3
"""Draws the interface's icons into data/images/ui/icon_NAME.png.

Each icon is a shape made of a few primitives (circles, rings, arcs, rounded
boxes, strokes, polygons) described by their signed distance in a unit square;
a pixel's coverage comes from its distance to the edge, so the edges are
smooth without sampling. White on transparent: the game tints them. The output
depends on nothing but this file, so running it again writes the same bytes:

    scripts/make_ui_icons.py            # rewrite the icons
    scripts/make_ui_icons.py --check    # exit 1 if a file differs from what it would write
"""
import argparse
import math
import pathlib
import sys

from png_file import png

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "data" / "images" / "ui"
SIZE = 96


# Distances are in units of the icon's side; negative inside.
def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, half_width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - half_width


def arc(cx, cy, r, half_width, a0, a1):
    """A ring from angle a0 to a1 (degrees, counter-clockwise from +x, y up), with round ends."""
    ends = [(cx + r * math.cos(math.radians(a)), cy - r * math.sin(math.radians(a))) for a in (a0, a1)]

    def d(x, y):
        a = math.degrees(math.atan2(cy - y, x - cx)) % 360
        lo, hi = a0 % 360, (a0 % 360) + ((a1 - a0) % 360)
        if lo <= a <= hi or lo <= a + 360 <= hi:
            return abs(math.hypot(x - cx, y - cy) - r) - half_width
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - half_width
    return d


def box(cx, cy, hw, hh, r=0.0, turn=0.0):
    c, s = math.cos(math.radians(turn)), math.sin(math.radians(turn))

    def d(x, y):
        px, py = x - cx, y - cy
        px, py = c * px + s * py, -s * px + c * py
        qx, qy = abs(px) - hw + r, abs(py) - hh + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return d


def stroke(x0, y0, x1, y1, half_width):
    def d(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - x0 - t * dx, y - y0 - t * dy) - half_width
    return d


def polygon(*pts):
    def d(x, y):
        best = float("inf")
        inside = False
        for (ax, ay), (bx, by) in zip(pts, pts[1:] + pts[:1]):
            ex, ey = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey)))
            best = min(best, math.hypot(x - ax - t * ex, y - ay - t * ey))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / ey:
                inside = not inside
        return -best if inside else best
    return d


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def outline(shape, half_width):
    return lambda x, y: abs(shape(x, y)) - half_width


ICONS = {
    "pause": union(box(0.35, 0.5, 0.09, 0.3, 0.04), box(0.65, 0.5, 0.09, 0.3, 0.04)),
    "reset": union(arc(0.5, 0.53, 0.28, 0.065, 110, 410 - 20),
                   polygon((0.35, 0.1), (0.56, 0.26), (0.3, 0.36))),
    "camera": union(minus(box(0.5, 0.57, 0.38, 0.25, 0.07), circle(0.5, 0.57, 0.17)),
                    circle(0.5, 0.57, 0.1), box(0.37, 0.3, 0.12, 0.07, 0.03)),
    "arrows": union(polygon((0.08, 0.5), (0.42, 0.22), (0.42, 0.78)), polygon((0.92, 0.5), (0.58, 0.22), (0.58, 0.78))),
    "tilt": union(outline(box(0.5, 0.56, 0.17, 0.3, 0.06, turn=-25), 0.04),
                  arc(0.5, 0.56, 0.42, 0.035, 60, 120), polygon((0.13, 0.27), (0.28, 0.12), (0.3, 0.3))),
    "wheel": union(ring(0.5, 0.5, 0.36, 0.07), circle(0.5, 0.5, 0.11),
                   stroke(0.15, 0.45, 0.85, 0.45, 0.06), stroke(0.5, 0.5, 0.5, 0.85, 0.06)),
    "sound": union(polygon((0.1, 0.38), (0.26, 0.38), (0.48, 0.18), (0.48, 0.82), (0.26, 0.62), (0.1, 0.62)),
                   arc(0.48, 0.5, 0.18, 0.045, -45, 45), arc(0.48, 0.5, 0.34, 0.045, -50, 50)),
    "music": union(circle(0.3, 0.76, 0.12), circle(0.74, 0.68, 0.12),
                   stroke(0.38, 0.76, 0.38, 0.2, 0.04), stroke(0.82, 0.68, 0.82, 0.12, 0.04),
                   polygon((0.34, 0.16), (0.86, 0.08), (0.86, 0.22), (0.34, 0.3))),
    "slow": union(ring(0.5, 0.55, 0.33, 0.06), stroke(0.5, 0.55, 0.5, 0.34, 0.05),
                  stroke(0.5, 0.55, 0.64, 0.64, 0.05), box(0.5, 0.12, 0.1, 0.05, 0.02)),
}


def rows(shape):
    out = []
    for py in range(SIZE):
        row = bytearray()
        for px in range(SIZE):
            d = shape((px + 0.5) / SIZE, (py + 0.5) / SIZE) * SIZE
            row += bytes((255, 255, 255, round(max(0.0, min(1.0, 0.5 - d)) * 255)))
        out.append(bytes(row))
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="exit 1 if an icon file is not what this script writes")
    args = ap.parse_args()
    stale = []
    OUT.mkdir(parents=True, exist_ok=True)
    for name, shape in ICONS.items():
        path = OUT / f"icon_{name}.png"
        data = png(SIZE, SIZE, rows(shape))
        if args.check:
            if not path.exists() or path.read_bytes() != data:
                stale.append(path)
        else:
            path.write_bytes(data)
    for path in stale:
        print(f"{path.relative_to(ROOT)} is not up to date: run scripts/make_ui_icons.py", file=sys.stderr)
    sys.exit(1 if stale else 0)


if __name__ == "__main__":
    main()
