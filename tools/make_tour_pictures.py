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
  heat.bmp     256 x 256  a displacement map: soft red waves, repeating every 128 rows
  glow.bmp     256 x 96   small sparkles on black for the glow rays
  night.bmp    640 x 480  the landscape at night, under the wipes
  emblem.bmp   128 x 128  a detailed badge, every pixel opaque: what the zooms and blurs work on
  star.bmp     128 x 128  a hard-edged star on black, whose steps the edge smoothing softens
  water.bmp    320 x 160  a pond with reflections and lily pads, under the ripple
  strip.bmp    128 x 128  sea and sky in bands with a lighthouse, opaque, for the held edge
  reel.bmp     128 x 160  five slot-machine symbols for the drum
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
    # Red waves rising through a soft column: no shift at the sides, up to 18 in the middle.
    envelope = math.sin(math.pi * (x + 0.5) / 256) ** 0.5
    wave = 0.5 + 0.5 * math.sin(2 * math.pi * y / 32 + 1.5 * math.sin(2 * math.pi * x / 64))
    red = envelope * (2 + 16 * wave) * 8
    return (red, 0, 0) if red >= 8 else (0, 0, 0)


def glow(x, y):
    # Sparkles: a bright core pixel and its four neighbours, half as bright.
    marks = [(24, 40, (250, 120, 90)), (70, 22, (160, 250, 140)), (112, 60, (130, 170, 250)),
             (150, 30, (250, 240, 160)), (196, 54, (250, 150, 230)), (232, 26, (150, 240, 250)),
             (46, 76, (250, 210, 110))]
    for cx, cy, c in marks:
        d = abs(x - cx) + abs(y - cy)
        if d == 0:
            return c
        if d == 1:
            return tuple(v * 0.5 for v in c)
    return (0, 0, 0)


def night(x, y):
    # The same hills and lake by moonlight; stars in the sky.
    ridge = 230 + 40 * math.sin(x / 70.0) + 18 * math.sin(x / 23.0 + 1.0)
    c = photo(x, y) if y >= ridge else mix((40, 70, 160), (250, 170, 120), (y / ridge) ** 1.5)  # no sun
    grey = (c[0] + c[1] + c[2]) / 3
    c = (grey * 0.18 + 6, grey * 0.22 + 10, grey * 0.42 + 24)
    if y < ridge:
        if math.hypot(x - 150, y - 110) < 26 and math.hypot(x - 162, y - 102) >= 22:
            return (240, 236, 200)  # the moon's crescent
        h = (x * 73856093 ^ y * 19349663) & 0xFFFF
        if h < 90:
            return (220, 220, 250)
    return c


def emblem(x, y):
    # A badge with fine detail: a checkered ring, spokes, thin lines and a chequer corner.
    dx, dy = x - 63.5, y - 63.5
    d = math.hypot(dx, dy)
    a = math.atan2(dy, dx)
    if x < 32 and y < 32:
        return (230, 220, 60) if (x // 4 + y // 4) % 2 else (40, 60, 150)
    if 52 <= d < 60:
        return (200, 50, 60) if int((a + math.pi) / (2 * math.pi) * 24) % 2 else (245, 235, 220)
    if d < 52:
        if d < 10:
            return (250, 200, 60)
        if int((a + math.pi) / (2 * math.pi) * 16) % 2:
            return (60, 130, 200) if int(d) % 8 < 6 else (240, 240, 250)
        return (90, 170, 90) if int(d) % 8 < 6 else (30, 40, 60)
    if (x + y) % 8 == 0 or (x - y) % 8 == 0:
        return (250, 250, 250)
    return (110, 60, 130)


def star(x, y):
    # Five points, no softening: every edge is a staircase of whole pixels.
    dx, dy = x + 0.5 - 64, y + 0.5 - 66
    r = math.hypot(dx, dy)
    a = math.atan2(dy, dx) + math.pi / 2
    k = (a % (2 * math.pi / 5)) / (2 * math.pi / 5)
    reach = 24 + 36 * abs(1 - 2 * k) ** 1.6
    if r < reach:
        return (250, 220, 40) if r < reach - 6 else (240, 120, 30)
    return (0, 0, 0)


def water(x, y):
    # Bands of reflected sky, a moon's path, lily pads and ripples of light.
    t = y / 160.0
    c = mix((70, 120, 170), (20, 60, 90), t)
    if (y // 6) % 3 == 0:
        c = mix(c, (150, 190, 220), 0.35)
    if abs(x - 200 - 6 * math.sin(y / 5.0)) < 10 - y / 20.0 and (y // 3) % 2:
        c = (235, 230, 180)
    for cx, cy, rx, ry in ((60, 40, 26, 11), (120, 110, 30, 12), (260, 70, 22, 9), (40, 130, 18, 8)):
        e = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2
        if e < 1 and not (x > cx and abs(y - cy) < 2):
            return mix((60, 150, 60), (120, 200, 90), e) if e > 0.2 else (230, 120, 170)
    return c


def strip(x, y):
    # Sky bands, the horizon, sea bands; a lighthouse on a rock in the middle.
    if 56 <= x < 72 and 30 <= y < 88:
        return (240, 240, 230) if ((y - 30) // 10) % 2 else (210, 50, 50)
    if 52 <= x < 76 and 22 <= y < 30:
        return (250, 230, 120)
    if 88 <= y < 100 and abs(x - 64) < 28 - (y - 88):
        return (90, 80, 70)
    if y < 88:
        c = mix((60, 90, 180), (250, 180, 120), y / 88.0)
        if y % 22 < 3:
            c = mix(c, (255, 240, 230), 0.5)
        return c
    c = mix((40, 110, 150), (20, 50, 90), (y - 88) / 40.0)
    return mix(c, (200, 230, 240), 0.4) if y % 7 == 0 else c


def reel(x, y):
    # Five symbols of 32 rows on a cream reel, with a thin rule between them.
    k, yy = y // 32, y % 32 + 0.5
    if yy < 1.5:
        return (120, 110, 100)
    xx = x + 0.5 - 64
    base = (245, 235, 205)
    if k == 0:  # cherries
        for cx in (-9, 9):
            if math.hypot(xx - cx, yy - 21) < 7:
                return (210, 30, 50)
        if abs(xx - (yy - 6) * 0.5) < 1.5 and yy < 16:
            return (40, 150, 40)
    elif k == 1:  # bell
        if 6 < yy < 26 and abs(xx) < 4 + (yy - 6) * 0.55:
            return (240, 190, 30)
        if 26 <= yy < 29 and abs(xx) < 3:
            return (180, 120, 20)
    elif k == 2:  # BAR
        if 9 < yy < 23 and abs(xx) < 28:
            return (250, 250, 250) if 13 < yy < 19 and abs(xx) < 22 and int(xx + 22) % 15 < 11 else (30, 30, 40)
    elif k == 3:  # seven
        if 5 < yy < 10 and abs(xx) < 12:
            return (220, 30, 30)
        if 10 <= yy < 28 and abs(xx - (12 - (yy - 10) * 0.8)) < 3.5:
            return (220, 30, 30)
    else:  # diamond
        if abs(xx) / 14 + abs(yy - 16) / 12 < 1:
            return (60, 120, 240) if abs(xx) / 14 + abs(yy - 16) / 12 > 0.4 else (170, 210, 255)
    return base


def main():
    os.makedirs(OUT, exist_ok=True)
    write_bmp("photo.bmp", 640, 480, photo)
    write_bmp("cover.bmp", 640, 480, cover)
    write_bmp("tiles.bmp", 640, 48, tile, keep_black=True)
    write_bmp("sprite.bmp", 128, 128, sprite, keep_black=True)
    write_bmp("texture.bmp", 256, 256, texture)
    write_bmp("heat.bmp", 256, 256, heat, keep_black=True)
    write_bmp("glow.bmp", 256, 96, glow, keep_black=True)
    write_bmp("night.bmp", 640, 480, night)
    write_bmp("emblem.bmp", 128, 128, emblem)
    write_bmp("star.bmp", 128, 128, star, keep_black=True)
    write_bmp("water.bmp", 320, 160, water)
    write_bmp("strip.bmp", 128, 128, strip)
    write_bmp("reel.bmp", 128, 160, reel)


if __name__ == "__main__":
    main()
