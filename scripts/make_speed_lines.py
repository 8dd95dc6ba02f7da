#!/usr/bin/env python3
"""Draws the speed effect over a boost: data/images/ui/speed_lines.png.

White streaks running out from the middle of the screen, clear in the middle
and strongest at the edges, on a transparent ground (the game tints and
fades it). Its own seeded generator, so running this again gives the same
bytes. Usage: scripts/make_speed_lines.py [OUT_FILE]
"""
import math
import random
import sys
from pathlib import Path

from png_file import png

W, H = 480, 270
STREAKS = 90


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "data/images/ui/speed_lines.png"
    rng = random.Random(20)
    # Each streak: its direction from the middle, its half-width in radians and its strength.
    streaks = [(rng.uniform(0, 2 * math.pi), rng.uniform(0.004, 0.012), rng.uniform(0.35, 1.0)) for _ in range(STREAKS)]
    alpha = [[0.0] * W for _ in range(H)]
    for y in range(H):
        for x in range(W):
            dx, dy = (x + 0.5 - W / 2) / (W / 2), (y + 0.5 - H / 2) / (H / 2)
            r = math.hypot(dx, dy)
            if r < 0.45:
                continue
            a = math.atan2(dy * H / W, dx)
            best = 0.0
            for ang, half, strength in streaks:
                d = abs((a - ang + math.pi) % (2 * math.pi) - math.pi)
                if d < half:
                    best = max(best, strength * (1 - d / half))
            fade = min(1.0, (r - 0.45) / 0.6)
            alpha[y][x] = best * fade * fade
    rows = []
    for y in range(H):
        row = []
        for x in range(W):
            row += [255, 255, 255, int(round(255 * min(1.0, alpha[y][x])))]
        rows.append(row)
    Path(out).write_bytes(png(W, H, rows))


if __name__ == "__main__":
    main()
