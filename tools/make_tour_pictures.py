#!/usr/bin/env python3
"""Draws the framework tour's pictures into examples/tour/bmp/.

Run once from anywhere (python3 tools/make_tour_pictures.py); the output is
committed. Only the standard library is used and every run gives the same
bytes. All pictures are 24-bit BMP files.

Black is the transparent value of the effects (a 16-bit pixel of 0), so the
pictures meant to be seen everywhere (photo, cover, texture) keep every pixel
above it; the sprites use pure black for the parts that show the background.

  photo.bmp    640 x 480  a photo-like landscape of gradients (the backdrop)
  cover.bmp    640 x 480  the cover card of the screen transitions
  tiles.bmp    640 x 48   ten 64 x 48 transition tiles, tile k covering more than k - 1
  sprite.bmp   128 x 128  a shaded ball with a ring, on black
  texture.bmp  256 x 256  a tileable brick texture (the tunnel's and the rotations')
  heat.bmp     256 x 128  a displacement map: red bands, black gaps
  glow.bmp     160 x 64   small bright marks on black for the glow rays
"""

import math
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", "tour", "bmp")


def clamp(v):
    return 0 if v < 0 else 255 if v > 255 else int(round(v))


def visible(c):
    """Never 0 in 5-6-5: the pixel must not read as transparent."""
    r, g, b = (clamp(v) for v in c)
    if r < 8 and g < 4 and b < 8:
        b = 8
    return (r, g, b)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def write_bmp(name, w, h, pixel, keep_black=False):
    row_size = (w * 3 + 3) & ~3
    data = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray()
        for x in range(w):
            c = pixel(x, y)
            c = tuple(clamp(v) for v in c) if keep_black else visible(c)
            row += bytes((c[2], c[1], c[0]))
        row += b"\0" * (row_size - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(header + info + data)


def photo(x, y):
    horizon = 300
    ridge = 230 + 40 * math.sin(x / 70.0) + 18 * math.sin(x / 23.0 + 1.0)
    sun = math.hypot(x - 470, y - 140)
    if y < ridge:  # sky: deep blue to a warm haze, and the sun's glow
        t = y / ridge
        c = mix((40, 70, 160), (250, 170, 120), t ** 1.5)
        glow = max(0.0, 1.0 - sun / 180.0) ** 2
        c = mix(c, (255, 230, 170), glow)
        if sun < 36:
            c = (255, 244, 210)
        return c
    if y < horizon:  # mountains, lit from the right
        shade = 0.55 + 0.35 * math.sin(x / 31.0 + y / 17.0)
        return mix((60, 70, 110), (150, 120, 140), shade * (y - ridge) / (horizon - ridge + 1))
    # the lake mirrors the sky with ripples, and a meadow in front
    if y < 400:
        ry = horizon - (y - horizon) * 0.9
        wobble = 3 * math.sin(y / 3.0 + x / 40.0)
        t = max(0.0, min(1.0, (ry + wobble) / 300.0))
        return mix(mix((40, 70, 160), (250, 170, 120), t ** 1.5), (20, 60, 90), 0.45)
    t = (y - 400) / 80.0
    grass = 0.5 + 0.5 * math.sin(x / 5.0 + math.sin(y / 7.0) * 2)
    return mix((70, 140, 60), (30, 90, 40), t) if grass > 0.3 else mix((110, 170, 70), (60, 120, 50), t)


def cover(x, y):
    stripe = ((x + y) // 40) % 2
    grid = (x % 80 < 3) or (y % 60 < 3)
    base = (200, 60, 150) if stripe else (240, 150, 40)
    return (250, 250, 240) if grid else mix(base, (60, 40, 120), y / 960.0)


def tile(x, y):
    k = x // 64
    cx, cy = x % 64 - 31.5, y - 23.5
    reach = (k + 1) / 10.0 * 40.0  # tile 9 covers the whole tile
    inside = abs(cx) + abs(cy) * 1.33 <= reach or k == 9
    return mix((30, 30, 70), (120, 200, 255), k / 9.0) if inside else (0, 0, 0)


def sprite(x, y):
    d = math.hypot(x - 63.5, y - 63.5)
    if d < 44:
        # shaded ball: light from the top left, mid-range colours on every channel
        lx, ly = (x - 45) / 44.0, (y - 45) / 44.0
        light = max(0.0, 1.0 - math.hypot(lx, ly) * 0.8)
        return mix((120, 40, 90), (250, 200, 120), light)
    if 50 <= d < 60:
        a = math.atan2(y - 63.5, x - 63.5)
        return mix((60, 180, 200), (200, 230, 80), 0.5 + 0.5 * math.sin(a * 3))
    return (0, 0, 0)


def texture(x, y):
    row = y // 32
    shift = 32 if row % 2 else 0
    bx, by = (x + shift) % 64, y % 32
    mortar = bx < 3 or by < 3
    if mortar:
        return (200, 200, 190)
    brick = ((x + shift) // 64 + row * 3) % 4
    base = [(170, 70, 50), (150, 90, 60), (190, 110, 70), (120, 60, 80)][brick]
    grain = 0.85 + 0.15 * math.sin(x * 0.9 + y * 1.7)
    return tuple(v * grain for v in base)


def heat(x, y):
    band = 0.5 + 0.5 * math.sin(x / 18.0 + y / 11.0)
    if (x // 16 + y // 16) % 5 == 0:
        return (0, 0, 0)
    return (40 + 215 * band, 20, 30)


def glow(x, y):
    marks = [(20, 32, 6, (250, 60, 40)), (60, 20, 5, (60, 240, 80)), (100, 40, 7, (70, 110, 250)),
             (140, 28, 5, (250, 230, 90))]
    for cx, cy, r, c in marks:
        if abs(x - cx) <= r and abs(y - cy) <= r // 2:
            return c
    return (0, 0, 0)


def main():
    os.makedirs(OUT, exist_ok=True)
    write_bmp("photo.bmp", 640, 480, photo)
    write_bmp("cover.bmp", 640, 480, cover)
    write_bmp("tiles.bmp", 640, 48, tile, keep_black=True)
    write_bmp("sprite.bmp", 128, 128, sprite, keep_black=True)
    write_bmp("texture.bmp", 256, 256, texture)
    write_bmp("heat.bmp", 256, 128, heat, keep_black=True)
    write_bmp("glow.bmp", 160, 64, glow, keep_black=True)


if __name__ == "__main__":
    main()
