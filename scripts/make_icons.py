#!/usr/bin/env python3
"""Draws the game's icon: OUTDIR/nitrolane.svg and OUTDIR/nitrolane-256.png.

One list of filled polygons (a road running to the horizon, a car seen from
behind with its nitro flame) is written both as SVG paths and rasterised to a
256 px PNG here, with no imaging library, so the two always match.
"""
import math
import sys
from pathlib import Path

from png_file import png

SIZE = 256


def rounded_rect(x0, y0, x1, y1, r, steps=12):
    pts = []
    for cx, cy, a0 in ((x1 - r, y0 + r, -90), (x1 - r, y1 - r, 0), (x0 + r, y1 - r, 90), (x0 + r, y0 + r, 180)):
        for i in range(steps + 1):
            a = math.radians(a0 + 90 * i / steps)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def ellipse(cx, cy, rx, ry, steps=40):
    return [(cx + rx * math.cos(2 * math.pi * i / steps), cy + ry * math.sin(2 * math.pi * i / steps))
            for i in range(steps)]


def shapes():
    """(colour "#rrggbb", polygon) pairs, back to front, in a 256 x 256 box."""
    out = [
        ("#1b2a4a", rounded_rect(8, 8, 248, 248, 40)),           # night sky tile
        ("#f29e4c", [(8, 120), (248, 120), (248, 136), (8, 136)]),  # sunset band
        ("#2f6b3a", [(8, 136), (248, 136), (248, 208), (240, 240), (16, 240), (8, 208)]),  # fields
        ("#3c3f46", [(116, 136), (140, 136), (236, 240), (20, 240)]),  # the road
    ]
    # Lane dashes, shrinking towards the horizon.
    for y0, y1 in ((142, 150), (160, 176), (190, 214)):
        w0, w1 = 1 + (y0 - 136) * 0.05, 1 + (y1 - 136) * 0.05
        out.append(("#f4f1e8", [(128 - w0, y0), (128 + w0, y0), (128 + w1, y1), (128 - w1, y1)]))
    # The car from behind, with its nitro flame.
    out += [
        ("#ffcf3f", [(104, 214), (118, 214), (111, 244)]),
        ("#ffcf3f", [(138, 214), (152, 214), (145, 244)]),
        ("#111318", rounded_rect(74, 186, 96, 222, 6)),
        ("#111318", rounded_rect(160, 186, 182, 222, 6)),
        ("#d8283a", rounded_rect(80, 150, 176, 212, 14)),
        ("#8fd3ff", rounded_rect(94, 156, 162, 180, 8)),
        ("#ffe9a8", rounded_rect(86, 188, 106, 198, 4)),
        ("#ffe9a8", rounded_rect(150, 188, 170, 198, 4)),
        ("#f4f1e8", ellipse(60, 58, 16, 16)),  # the moon
    ]
    return out


def svg(items):
    paths = []
    for colour, poly in items:
        d = "M" + " L".join(f"{x:.2f} {y:.2f}" for x, y in poly) + " Z"
        paths.append(f'  <path fill="{colour}" d="{d}"/>')
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" '
            f'viewBox="0 0 {SIZE} {SIZE}">\n' + "\n".join(paths) + "\n</svg>\n")


def raster(items, sub=4):
    """RGBA rows; each polygon filled with `sub` x `sub` coverage per pixel."""
    rgba = [[0.0, 0.0, 0.0, 0.0] for _ in range(SIZE * SIZE)]
    for colour, poly in items:
        col = [int(colour[i:i + 2], 16) / 255 for i in (1, 3, 5)]
        cover = {}
        edges = list(zip(poly, poly[1:] + poly[:1]))
        ys = [y for _, y in poly]
        for sy in range(int(min(ys) * sub), int(math.ceil(max(ys) * sub))):
            y = (sy + 0.5) / sub
            xs = sorted(x0 + (y - y0) * (x1 - x0) / (y1 - y0)
                        for (x0, y0), (x1, y1) in edges if (y0 <= y < y1) or (y1 <= y < y0))
            for a, b in zip(xs[::2], xs[1::2]):
                a, b = max(a, 0), min(b, SIZE)
                for px in range(int(a), int(math.ceil(b))):
                    w = min(b, px + 1) - max(a, px)
                    if w > 0:
                        key = (int(y), px)
                        cover[key] = cover.get(key, 0) + w / sub
        for (py, px), c in cover.items():
            if not 0 <= py < SIZE:
                continue
            c = min(c, 1.0)
            p = rgba[py * SIZE + px]
            a = c + p[3] * (1 - c)
            for i in range(3):
                p[i] = (col[i] * c + p[i] * p[3] * (1 - c)) / a if a else 0
            p[3] = a
    rows = []
    for y in range(SIZE):
        row = bytearray()
        for p in rgba[y * SIZE:(y + 1) * SIZE]:
            row += bytes(round(v * 255) for v in p)
        rows.append(bytes(row))
    return rows


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_icons.py OUTDIR")
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    items = shapes()
    (out / "nitrolane.svg").write_text(svg(items))
    (out / "nitrolane-256.png").write_bytes(png(SIZE, SIZE, raster(items)))


if __name__ == "__main__":
    main()
