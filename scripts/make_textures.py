#!/usr/bin/env python3
"""Draws the scene's surface textures into data/images/surfaces/ as PNG.

Each texture is noise and stripes from a fixed seed, tiling seamlessly, so
running this again gives the same bytes. The materials multiply them by
their own colour: the pictures carry the pattern and a little tint, the
scenes keep each environment's colour.

    scripts/make_textures.py            # (re)write the textures
    scripts/make_textures.py --check    # exit 1 if a texture is missing or not what this script draws
"""
import argparse
import math
import pathlib
import sys

from png_file import png

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "data" / "images" / "surfaces"
SIZE = 128


# ---- PNG --------------------------------------------------------------------

# ---- tiling noise -----------------------------------------------------------

def hash01(x, y, seed):
    """A repeatable value in [0, 1) for a lattice point."""
    h = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFFFF) / float(1 << 24)


def value_noise(u, v, cells, seed, cells_v=None):
    """Smooth noise at (u, v) in [0, 1), repeating every `cells` lattice cells
    across (`cells_v` along, the same by default): it tiles."""
    cv = cells_v or cells
    x, y = u * cells, v * cv
    x0, y0 = int(math.floor(x)), int(math.floor(y))
    fx, fy = x - x0, y - y0
    sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    def at(i, j):
        return hash01(i % cells, j % cv, seed)
    a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx
    b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx
    return a + (b - a) * sy


def fractal(u, v, base, octaves, seed):
    total, amp, norm, cells = 0.0, 1.0, 0.0, base
    for o in range(octaves):
        total += value_noise(u, v, cells, seed + o) * amp
        norm += amp
        amp *= 0.5
        cells *= 2
    return total / norm


def clamp(x):
    return 0 if x < 0 else 255 if x > 255 else int(x + 0.5)


def draw(fn, width, height):
    """Rows of the texture, top row first, whose pixel (u, v) is fn(u, v) -> (r, g, b)
    in 0..1, with v counting up from the bottom row as the game's texture coordinates do."""
    rows = []
    for j in range(height):
        row = bytearray()
        for i in range(width):
            r, g, b = fn((i + 0.5) / width, 1 - (j + 0.5) / height)
            row += bytes((clamp(r * 255), clamp(g * 255), clamp(b * 255)))
        rows.append(bytes(row))
    return rows


# ---- the surfaces -----------------------------------------------------------

def asphalt(u, v):
    """Fine grain with lighter stones; two darker worn bands where the wheels run, along v."""
    grain = fractal(u, v, 32, 2, 11)
    stone = 1.0 if hash01(int(u * 128), int(v * 128), 12) > 0.93 else 0.0
    wear = 0.0
    for lane in (0.25, 0.75):  # the wheel tracks of each lane (u runs across the road)
        for track in (-0.09, 0.09):
            d = abs(u - lane - track)
            wear += max(0.0, 1 - d / 0.05) * 0.08
    g = 0.82 + (grain - 0.5) * 0.35 + stone * 0.18 - wear
    return g, g, g * 1.02


def paint(u, v):
    """White line paint worn through in patches and along the wheel-polished middle."""
    wear = fractal(u, v, 8, 3, 71)
    speck = hash01(int(u * SIZE), int(v * SIZE), 72)
    g = 0.95 - max(0.0, wear - 0.55) * 1.6 - (0.25 if speck > 0.9 else 0.0)
    return g, g, g


def kerb(u, v):
    """Red and white blocks along v, a little weathered."""
    white = (int(v * 4) % 2) == 0
    n = 0.9 + fractal(u, v, 16, 2, 21) * 0.1
    return (n, n, n) if white else (0.85 * n, 0.12 * n, 0.1 * n)


def grass(u, v):
    """Patches of lighter and darker grass, with tufts: coarse enough to survive the mipmaps far away."""
    patch = fractal(u, v, 4, 3, 31)
    tuft = fractal(u, v, 16, 2, 32)
    g = 0.72 + (patch - 0.5) * 0.5 + (tuft - 0.5) * 0.3
    return g * 0.95, g, g * 0.88


def sand(u, v):
    """Wind ripples running across, bent by slow noise, over fine grain."""
    bend = fractal(u, v, 2, 2, 41)
    ripple = 0.5 + 0.5 * math.sin((v * 14 + bend * 2.0) * 2 * math.pi)
    grain = hash01(int(u * SIZE), int(v * SIZE), 42)
    g = 0.8 + (ripple - 0.5) * 0.14 + (grain - 0.5) * 0.1 + (fractal(u, v, 4, 2, 43) - 0.5) * 0.2
    return g, g * 0.97, g * 0.92


def snow(u, v):
    """Soft drifts, faintly blue in their hollows, with a few glints."""
    drift = fractal(u, v, 4, 3, 51)
    glint = 0.08 if hash01(int(u * SIZE), int(v * SIZE), 52) > 0.985 else 0.0
    g = 0.86 + (drift - 0.5) * 0.22 + glint
    return g * 0.98, g * 0.99, g + (0.5 - drift) * 0.03


def water(u, v):
    """Rings of light on darker water; scrolled along v, the pool ripples."""
    n = fractal(u, v, 4, 3, 61)
    ripple = 0.5 + 0.5 * math.sin((n * 5 + v * 2) * 2 * math.pi)
    g = 0.75 + ripple * 0.3
    return g * 0.95, g, g * 1.05


SKY_ROWS = 128


def sky_gradient(u, v):
    """How far from the horizon's colour to the zenith's at an elevation (v: 0 horizon, 1 straight up):
    quick at first, then slowly; the faint noise keeps a smooth ramp from showing bands."""
    t = 1 - (1 - v) ** 2.2
    n = (hash01(int(u * 8), int(v * SKY_ROWS), 81) - 0.5) / 255.0
    return t + n, t + n, t + n


def sun(u, v):
    """The sun's disc and its glow, on black: added to the sky, black adds nothing."""
    d = math.hypot(u - 0.5, v - 0.5) * 2  # 0 at the middle, 1 at the edge
    disc = 1.0 if d < 0.22 else max(0.0, 1 - (d - 0.22) / 0.03)
    glow = max(0.0, 1 - d) ** 3 * 0.45
    g = min(1.0, disc + glow)
    return g, g * 0.97, g * 0.9


# name: (what draws it, width, height)
TEXTURES = {
    "asphalt.png": (asphalt, SIZE, SIZE),
    "paint.png": (paint, SIZE, SIZE),
    "kerb.png": (kerb, SIZE, SIZE),
    "grass.png": (grass, SIZE, SIZE),
    "sand.png": (sand, SIZE, SIZE),
    "snow.png": (snow, SIZE, SIZE),
    "water.png": (water, SIZE, SIZE),
    "sky.png": (sky_gradient, 8, SKY_ROWS),
    "sun.png": (sun, 64, 64),
}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="compare with the files instead of writing them")
    args = ap.parse_args()
    stale = []
    for name, (fn, width, height) in TEXTURES.items():
        data = png(width, height, draw(fn, width, height), alpha=False)
        path = OUT / name
        if args.check:
            if not path.exists() or path.read_bytes() != data:
                stale.append(name)
            continue
        OUT.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
    if stale:
        print("make_textures: not what the script draws (run scripts/make_textures.py): " + ", ".join(stale),
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
