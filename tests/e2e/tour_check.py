#!/usr/bin/env python3
"""Checks headless captures of the tour against each effect's own rule.

    tour_check.py PICTURES_DIR LOG CAPTURE.bmp...

Every capture carries its frame number in a corner stamp (the tour's "check"
mode); the log gives the values the scene drew that frame with. For each
capture a handful of pixels are computed from the rule, the tour's pictures
and those values, and compared with the capture in 5-bit precision (the
16-bit screen keeps five bits a channel, green's sixth bit aside).
Prints one line per capture; exit status 1 when a pixel differs.
"""

import math
import os
import re
import struct
import sys

W, H = 640, 480
AREA_TOP, AREA_BOTTOM = 56, 456
TOLERANCE = int(os.environ.get("TOUR_TOLERANCE", "0"))  # in 5-bit steps


class Bmp:
    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        if data[:2] != b"BM":
            raise ValueError(f"{path}: not a BMP file")
        offset = struct.unpack_from("<I", data, 10)[0]
        self.w, h, _, bits = struct.unpack_from("<iiHH", data, 18)
        if bits != 24:
            raise ValueError(f"{path}: {bits} bits per pixel")
        self.h = abs(h)
        self.bottom_up = h > 0
        self.row = (self.w * 3 + 3) & ~3
        self.data = data
        self.offset = offset

    def rgb(self, x, y):
        r = self.h - 1 - y if self.bottom_up else y
        i = self.offset + r * self.row + x * 3
        b, g, rr = self.data[i], self.data[i + 1], self.data[i + 2]
        return (rr, g, b)

    def five(self, x, y):
        return tuple(v >> 3 for v in self.rgb(x, y))


def five_of(colorref):
    return ((colorref & 0xFF) >> 3, ((colorref >> 8) & 0xFF) >> 3, ((colorref >> 16) & 0xFF) >> 3)


def parse_log(path):
    frames = {}
    for line in open(path, encoding="latin-1"):
        if not line.startswith("tour frame="):
            continue
        values = dict(re.findall(r"(\w+)=(\S+)", line))
        frames[int(values["frame"])] = values
    return frames


def read_stamp(cap):
    """The frame number and scene index from any legible corner stamp, else None."""
    for x0, y in ((0, 0), (608, 0), (0, H - 1), (608, H - 1)):
        bits, ok = 0, True
        for i in range(32):
            c = cap.rgb(x0 + i, y)
            if all(v >= 200 for v in c):
                bits |= 1 << i
            elif not all(v < 16 for v in c):
                ok = False
                break
        if not ok:
            continue
        k, scene, total = bits & 0xFFFF, (bits >> 16) & 0xFF, bits >> 24
        if (k * 7 + scene * 13 + 0x5A) & 0xFF == total:
            return k, scene
    return None


def ints(text):
    return [int(v, 16) if i == 4 else int(v) for i, v in enumerate(text.split(","))]


# ---- the rules, one function per scene: yields (x, y, expected 5-bit rgb, what) ----

PROBE_X = (5, 97, 250, 333, 470, 634)
PROBE_Y = (60, 151, 241, 300, 371, 450)


def check_transitions(v, pics):
    photo, cover, tiles = pics["photo"], pics["cover"], pics["tiles"]
    kind, step, direction, bands = (int(t) for t in v["transition"].split(","))
    if direction == 1:
        return  # a covering step piles up on earlier frames: not one frame's rule
    s, n = step, bands

    def c_div(a, b):  # C's integer division, truncating toward zero
        q = abs(a) // abs(b)
        return q if (a >= 0) == (b >= 0) else -q

    for y in PROBE_Y:
        for x in PROBE_X:
            what = f"kind {kind} step {s} bands {n}"
            if s == 0:
                yield x, y, photo.five(x, y), "no layer"
                continue
            shown = None  # (picture, x, y) the layer puts there, None: the scene
            if kind == 0:
                tx, ty = (s - 1) * 64 + x % 64, y % 48
                if tiles.rgb(tx, ty) != (0, 0, 0):
                    shown = (tiles, tx, ty)
            elif kind == 1:
                shown = (cover, x, y) if y % s != 0 else None
            elif kind == 2:
                shown = (cover, x, y) if y % n <= s else None
            elif kind == 3:
                if y % s != 0:
                    continue  # jittered rows: only the rows left alone are known
            elif kind == 4:
                if y % n <= s:
                    continue
            elif kind in (5, 6):
                dy = c_div(-H, n) * (n - s + 1) if kind == 5 else c_div(H, n) * (n - s + 1)
                if 0 <= y - dy < H:
                    shown = (cover, x, y - dy)
            elif kind in (7, 8):
                dx = c_div(-W, n) * (n - s + 1) if kind == 7 else c_div(W, n) * (n - s + 1)
                if 0 <= x - dx < W:
                    shown = (cover, x - dx, y)
            elif kind == 9:
                d = c_div(H // 2, n) * (n - s + 1)
                # the bottom half is copied last, so it wins where both land
                if H // 2 <= y - d < H and y >= H // 2 + d:
                    shown = (cover, x, y - d)
                elif 0 <= y + d < H // 2:
                    shown = (cover, x, y + d)
            elif kind == 10:
                d = c_div(W // 2, n) * (n - s + 1)
                if W // 2 <= x - d < W and x >= W // 2 + d:
                    shown = (cover, x - d, y)
                elif 0 <= x + d < W // 2:
                    shown = (cover, x + d, y)
            elif kind == 11:
                if x < (W // n) * s:
                    shown = (cover, x, y)
            elif kind == 12:
                if x >= (W // n) * (n - s + 1):
                    shown = (cover, x, y)
            if shown:
                yield x, y, shown[0].five(shown[1], shown[2]), what + " (cover)"
            else:
                yield x, y, photo.five(x, y), what + " (scene)"


def check_primitives(v, pics):
    photo = pics["photo"]
    pen = int(v["pen"])
    bl, bt, br, bb, fill = ints(v["box"])
    yield (bl + br) // 2, (bt + bb) // 2, five_of(fill), "box fill"
    yield bl - pen - 3, (bt + bb) // 2, photo.five(bl - pen - 3, (bt + bb) // 2), "left of the box"
    il, it, ir, ib = (int(t) for t in v["invert"].split(","))
    for x in (il + 5, (il + ir) // 2, ir - 5):
        yield x, ib - 10, tuple(31 - c for c in photo.five(x, ib - 10)), "inverted box"
    yield ir + 8, ib - 10, photo.five(ir + 8, ib - 10), "right of the inverted box"
    x1, ly, x2, _, colour = ints(v["line"])
    yield 560, ly, five_of(colour), "line"
    px, py, dot = v["pixel"].split(",")
    px, py, dot = int(px), int(py), int(dot, 16)
    for i in range(0, 8):
        yield px - 3 * i, py, five_of(dot), "single pixel"
    yield px - 1, py, photo.five(px - 1, py), "between the pixels"


# ---- pixel models: native (5-6-5) and 5-bit components of a picture's pixel ----

def native(pic, x, y):
    r, g, b = pic.rgb(x, y)
    return (r >> 3, g >> 2, b >> 3)


def five_n(n):  # native -> 5-bit
    return (n[0], n[1] >> 1, n[2])


def raw(n):
    return (n[0] << 11) | (n[1] << 5) | n[2]


def unraw(v):
    return ((v >> 11) & 31, (v >> 5) & 63, v & 31)


def f32(v):
    return struct.unpack("<f", struct.pack("<f", v))[0]


def trunc(v):
    return int(v)  # Python's int() truncates toward zero


def tdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def floats(text):
    return [float(t) for t in text.split(",")]


def panel(i):
    return (i % 5) * 128, 76 + (i // 5) * 190


# Places in the ball picture: the ball's middle, its highlight, its shade, the
# ring, the gap between them and a corner (the last two transparent).
SPRITE_PROBES = ((64, 64), (44, 44), (88, 84), (118, 63), (63, 8), (110, 63), (6, 6), (30, 100))


def over_sprite(pics, index, rule, what, tolerance=0, picture="sprite", probes=SPRITE_PROBES):
    """Yields the probes of panel `index`: rule(s_native, d_native) for opaque source pixels.
    A rule in floating point gets a tolerance of one step: a product that lands on a
    whole number may truncate either way."""
    px, py = panel(index)
    for sx, sy in probes:
        s = native(pics[picture], sx, sy)
        d = native(pics["photo"], px + sx, py + sy)
        if raw(s) == 0:
            yield px + sx, py + sy, five_n(d), what + " (transparent)"
        else:
            yield px + sx, py + sy, rule(s, d, sx, sy), what, tolerance


def alpha(s, d, a):
    b = f32(1.0 - a)
    return tuple(trunc(s[c] * a + d[c] * b) for c in range(3))


def fade5(s5, d5, level):
    return max(s5 - (31 - level), 0) + max(d5 - level, 0)


def gradient_weights(start, step, p, initial, lower):
    """The weights after the advance tests at positions 0..p."""
    w, counter = list(initial), 0
    for q in range(p + 1):
        if start < q:
            counter += 1
            if counter >= step:
                counter = 0
                w = [lower(v) for v in w]
    return w


def check_blends(v, pics):
    a = float(v["a"])
    ar, ag, ab = floats(v["argb"])
    level = int(v["level"])
    lr, lg, lb = (int(t) for t in v["levels"].split(","))
    start, step = int(v["start"]), int(v["step"])
    yield from over_sprite(pics, 0, lambda s, d, *_: five_n(unraw(((raw(s) >> 1) & 0x7BEF) + ((raw(d) >> 1) & 0x7BEF))),
                           "HalfBlend")
    yield from over_sprite(pics, 1, lambda s, d, *_: five_n(alpha(s, d, a)), "AlphaBlend", 1)
    yield from over_sprite(pics, 2, lambda s, d, *_: five_n(tuple(alpha(s, d, k)[c] for c, k in enumerate((ar, ag, ab)))),
                           "AlphaBlendRGB", 1)

    def alpha_gradient(vertical, factors):
        def rule(s, d, sx, sy):
            w = gradient_weights(start, step, sy if vertical else sx, [f32(1.0 - k) for k in factors],
                                 lambda f: max(0.0, f32(f - 0.03125)))
            return five_n(tuple(trunc(d[c] * w[c] + s[c] * (1.0 - w[c])) for c in range(3)))
        return rule
    yield from over_sprite(pics, 3, alpha_gradient(True, (0.0, 0.25, 0.5)), "AlphaGradient down", 1)
    yield from over_sprite(pics, 4, alpha_gradient(False, (0.5, 0.25, 0.0)), "AlphaGradient across", 1)
    yield from over_sprite(pics, 5, lambda s, d, *_: tuple(fade5(a5, b5, level) for a5, b5 in zip(five_n(s), five_n(d))),
                           "FadeBlend")
    yield from over_sprite(pics, 6, lambda s, d, *_: tuple(fade5(a5, b5, l) for a5, b5, l in
                                                          zip(five_n(s), five_n(d), (lr, lg, lb))), "FadeBlendRGB")

    def fade_gradient(s, d, sx, sy):
        r = gradient_weights(start, step, sy, [31 - l for l in (0, 8, 16)], lambda x: x - 1 if x else 0)
        return tuple(fade5(a5, b5, 31 - rc) for a5, b5, rc in zip(five_n(s), five_n(d), r))
    yield from over_sprite(pics, 7, fade_gradient, "FadeGradient down")


def check_light(v, pics):
    k = float(v["k"])
    kr, kg, kb = floats(v["krgb"])
    level = int(v["level"])
    lr, lg, lb = (int(t) for t in v["levels"].split(","))
    mask = int(v["mask"])
    R = trunc(31.0 - k * 31.0)
    yield from over_sprite(pics, 0, lambda s, d, *_: tuple(min(a + b, 31) for a, b in zip(five_n(s), five_n(d))),
                           "AddBlend")
    yield from over_sprite(pics, 1, lambda s, d, *_: tuple(min(max(a - R, 0) + b, 31) for a, b in
                                                          zip(five_n(s), five_n(d))), "AddBlendLevel")
    yield from over_sprite(pics, 2, lambda s, d, *_: tuple(max(b - s[0], 0) for b in five_n(d)), "SubBlend")
    m = (0xF800 if mask & 4 else 0) | (0x07E0 if mask & 2 else 0) | (0x001F if mask & 1 else 0)
    yield from over_sprite(pics, 3, lambda s, d, *_: five_n(unraw(raw(s) & m)), "MaskChannels")
    yield from over_sprite(pics, 4, lambda s, d, *_: five_n(tuple(trunc(c * k) for c in s)), "ScaleBright", 1)
    yield from over_sprite(pics, 5, lambda s, d, *_: five_n(tuple(trunc(c * f) for c, f in zip(s, (kr, kg, kb)))),
                           "ScaleBrightRGB", 1)
    yield from over_sprite(pics, 6, lambda s, d, *_: tuple(max(c - (31 - level), 0) for c in five_n(s)), "Darken")
    yield from over_sprite(pics, 7, lambda s, d, *_: tuple(max(c - (31 - l), 0) for c, l in zip(five_n(s), (lr, lg, lb))),
                           "DarkenRGB")
    yield from over_sprite(pics, 8, lambda s, d, *_: (sum(five_n(s)) // 3,) * 3, "GreyBlt")


# Places in the star: its middle, inside its arms, near its tips and in the dents between them.
STAR_PROBES = ((64, 66), (64, 12), (20, 52), (108, 52), (40, 100), (88, 104), (63, 30), (84, 70), (6, 6), (120, 120))


def check_glow(v, pics):
    star, photo, emblem, glow = pics["star"], pics["photo"], pics["emblem"], pics["glow"]
    n = int(v["n"])

    def smooth_at(sx, sy, bx, by, bounds=(0, 0, 128, 128)):
        """SmoothEdges of star pixel (sx, sy) drawn with its (0, 0) at (bx, by); neighbours only
        inside the clipped part `bounds` of the star."""
        l, t, r, b = bounds
        s5 = five_n(native(star, sx, sy))
        total, count = list(s5), 1
        for nx, ny in ((sx - 1, sy), (sx + 1, sy), (sx, sy - 1), (sx, sy + 1)):
            if l <= nx < r and t <= ny < b and raw(native(star, nx, ny)) == 0:
                total = [a + c for a, c in zip(total, photo.five(bx + nx, by + ny))]
                count += 1
        return s5 if count < 2 else tuple(a // count for a in total)

    px, py = panel(0)
    yield from over_sprite(pics, 0, lambda s, d, sx, sy: smooth_at(sx, sy, px, py), "SmoothEdges",
                           picture="star", probes=STAR_PROBES)
    # every edge pixel of the star along three rows and three columns
    for k in (30, 66, 100):
        for q in range(0, 128):
            for sx, sy in ((q, k), (k, q)):
                if raw(native(star, sx, sy)) and any(
                        0 <= a < 128 and 0 <= b < 128 and raw(native(star, a, b)) == 0
                        for a, b in ((sx - 1, sy), (sx + 1, sy), (sx, sy - 1), (sx, sy + 1))):
                    yield px + sx, py + sy, smooth_at(sx, sy, px, py), "SmoothEdges at an edge"

    def box(s, d, sx, sy):
        x0, y0 = min(sx, 128 - n), min(sy, 128 - n)
        total = [0, 0, 0]
        for yy in range(y0, y0 + n):
            for xx in range(x0, x0 + n):
                total = [t + c for t, c in zip(total, emblem.five(xx, yy))]
        return tuple(t // (n * n) for t in total)
    yield from over_sprite(pics, 1, box, "BoxBlur", picture="emblem",
                           probes=SPRITE_PROBES + ((0, 0), (127, 127), (127, 0), (3, 125), (60, 126)))
    # a blur over an opaque picture has no dark halo (transparent pixels would count as black)
    bx, by = panel(1)
    yield ("where", (bx, by, bx + 128, by + 128), lambda c: max(c) <= 3, 0, 0, "near-black pixels in the blurred badge")
    # the star's patch, plain and smoothed, enlarged four times over panels 2 and 3
    ox, oy, size = (int(t) for t in v["patch"].split(","))
    for index, smoothed in ((2, False), (3, True)):
        qx, qy = panel(index)
        bx, by = qx - ox, qy - oy
        for j in range(0, size, 3):
            for i in range(0, size, 3):
                sx, sy = ox + i, oy + j
                if raw(native(star, sx, sy)) == 0:
                    want = photo.five(qx + i, qy + j)
                elif smoothed:
                    want = smooth_at(sx, sy, bx, by, (ox, oy, 128, 128))
                else:
                    want = five_n(native(star, sx, sy))
                for a, b in ((0, 0), (3, 2), (1, 3)):
                    yield qx + 4 * i + a, qy + 4 * j + b, want, ("SmoothEdges" if smoothed else "DrawKeyed") + " x4"
    # the smoothing shows: along the patch's edge the two enlargements differ in many places
    (ax, ay), (bx, by) = panel(2), panel(3)

    def differs(cap):
        changed = sum(1 for j in range(size) for i in range(size)
                      if cap.five(ax + 4 * i + 1, ay + 4 * j + 1) != cap.five(bx + 4 * i + 1, by + 4 * j + 1)
                      and raw(native(star, ox + i, oy + j)))
        return None if changed >= 20 else f"SmoothEdges x4 differs from DrawKeyed x4 at {changed} star pixels only"
    yield ("test", differs, "SmoothEdges shows")
    # the rays reach 31 rows and 30 columns from a sparkle: beyond that the landscape is untouched
    gx, gy = (int(t) for t in v["glow"].split(","))
    lit = [(x, y) for y in range(glow.h) for x in range(glow.w) if glow.rgb(x, y) != (0, 0, 0)]
    for y in range(gy - 44, gy + glow.h + 44, 7):
        for x in range(gx - 40, min(gx + glow.w + 40, W), 9):
            label = gx <= x < gx + 80 and gy + 110 <= y < gy + 128
            if not label and all(abs(x - gx - lx) > 31 or abs(y - gy - ly) > 32 for lx, ly in lit):
                yield x, y, photo.five(x, y), "beyond the rays' reach"


def rotation_probes(pics, rect, angle, src, srect, variant, zoom=1.0, tint=None, zoom_y=None):
    """Destination pixels of a rotation blit, computed by the backward walk."""
    photo = pics["photo"]
    dx1, dy1, dx2, dy2 = rect
    sx1, sy1, sx2, sy2 = srect
    Wd, Hd, SW, SH = dx2 - dx1, dy2 - dy1, sx2 - sx1, sy2 - sy1
    hw, hh = Wd >> 1, Hd >> 1
    ox, oy = (Wd - SW) >> 1, (Hd - SH) >> 1
    if variant == "zoomblt":
        ox, oy = (Wd - trunc(SW * zoom)) >> 1, (Hd - trunc(SH * zoom)) >> 1
    S, C = SINE[angle], SINE[angle + 90]
    u_row = hw * 360 - hw * C + hh * S
    v_row = hh * 360 - hw * S - hh * C
    zx, zy = zoom, zoom if zoom_y is None else zoom_y
    for j in range(0, Hd - 20, 23):
        for i in range(3, Wd, 29):
            u, vv = u_row - j * S + i * C, v_row + j * C + i * S
            cands = []
            spread = (0,) if variant in ("blt", "tile") else (-1, 0, 1)
            for e in spread:
                for f in spread:
                    if variant in ("blt", "zoomblt"):
                        su, sv = tdiv(u, 360) - ox, tdiv(vv, 360) - oy
                        if variant == "zoomblt":
                            su, sv = trunc(su / zoom), trunc(sv / zoom)
                        su, sv = su + e, sv + f
                        if not (0 <= su < SW and 0 <= sv < SH):
                            cands.append(None)
                            continue
                    else:
                        a, b = tdiv(u, 360) - ox, tdiv(vv, 360) - oy
                        if variant != "tile":
                            zxj = zx if variant == "zoomtile" else f32(zx + j * ROW_STEP)
                            zyj = zy if variant == "zoomtile" else f32(zy + j * ROW_STEP)
                            a, b = trunc(a / zxj), trunc(b / zyj)
                        su, sv = (abs(a) + e) % SW, (abs(b) + f) % SH
                    p = native(src, sx1 + su, sy1 + sv)
                    if raw(p) == 0:
                        cands.append(None)
                    elif tint:
                        cands.append(tuple(trunc(c * k) for c, k in zip(five_n(p), tint)))
                    else:
                        cands.append(five_n(p))
            x, y = dx1 + i, dy1 + j
            wants = [c if c is not None else photo.five(x, y) for c in cands]
            yield x, y, wants, f"{variant} at angle {angle}"


def sine_table():
    return [trunc(math.sin(i * 2 * math.pi / 360) * 360) for i in range(450)]


SINE = sine_table()
ROW_STEP = f32(0.01)


def check_rotation(v, pics):
    angle, zoom = int(v["angle"]), float(v["zoom"])
    zx, tint = float(v["zx"]), float(v["tint"])
    sprite, tex = pics["sprite"], pics["texture"]
    yield from rotation_probes(pics, (10, 70, 210, 250), angle, sprite, (0, 0, 128, 128), "blt")
    yield from rotation_probes(pics, (220, 70, 420, 250), angle, sprite, (0, 0, 128, 128), "zoomblt", zoom)
    yield from rotation_probes(pics, (430, 70, 630, 250), angle, tex, (0, 0, 256, 256), "tile")
    yield from rotation_probes(pics, (10, 270, 310, 450), (360 - angle) % 360, tex, (0, 0, 256, 256), "zoomtile", zoom)
    # the row zoom: zoomX from zx, zoomY from 1.0, both growing 0.01 a row
    for x, y, wants, what in rotation_probes(pics, (330, 270, 630, 450), angle, tex, (0, 0, 256, 256), "rowzoom", zx,
                                             (tint, 1.0, f32(1.0 - f32(tint / 2))), float(v["zy"])):
        yield x, y, wants, what, 1  # the tint is a float product


def black(c):
    return c == (0, 0, 0)


def check_warps(v, pics):
    photo, strip, heat = pics["photo"], pics["strip"], pics["heat"]
    mode, k, strength = int(v["mode"]), int(v["edge"]), float(v["strength"])
    # the pond's ripple lands on still water: no gap and no transparent pixel shows black
    px, py, pw, ph = (int(t) for t in v["ripple"].split(","))
    yield ("where", (px, py, px + pw, py + ph), black, 0, 0, "black pixels in the rippling pond")
    # the held edge of an opaque picture leaves no black band
    yield ("where", (0, 290, W, 418) if mode in (0, 1) else (256, 57, 384, 450), black, 0, 0,
           f"black pixels where StretchEdge mode {mode} reaches")
    # the heat haze: the landscape pulled up by the map's red, the map scrolled by its row
    hx, hy, row = (int(t) for t in v["haze"].split(","))
    L = trunc(31.0 - strength * 31.0)
    h = 128
    for j in range(4, 124, 17):
        for i in range(3, 640 - hx, 31):
            m = native(heat, i, row + j)
            d = 0
            if raw(m) != 0:
                d = m[0] - L
                if d < 1 or d >= h - j:
                    d = 0
            yield hx + i, hy + j, photo.five(hx + i, hy + j + d), f"DisplaceByRed shift {d}"
    # the held edge, inside the band 250..450 it is drawn in
    x, y = (int(t) for t in v["stretch"].split(","))
    for j in range(2, 128, 25):
        for i in (5, k - 3, k, k + 7, k + 60, 300):
            if mode in (0, 1) and x + i < 640:
                col = min(i, k) if mode == 0 else max(i, k)
                if mode == 1 and i <= k:
                    col = k
                src = native(strip, col, j) if col < 128 else (0, 0, 0)
                yield x + i, y + j, five_n(src) if raw(src) else photo.five(x + i, y + j), f"StretchEdge mode {mode}"
        if mode == 1:
            src = native(strip, k, j)
            yield x - 100, y + j, five_n(src), "StretchEdge mode 1 fill to the left"
    if mode in (2, 3):
        for j in (3, k - 3, k, k + 9, k + 40, 150):
            if not 0 <= j < 160 or (mode == 3 and j >= 128):
                continue
            row = min(j, k) if mode == 2 else (k if j <= k else j)
            for i in (10, 64, 100):
                src = native(strip, i, row)
                yield x + i, y + j, five_n(src) if raw(src) else photo.five(x + i, y + j), f"StretchEdge mode {mode}"
        if mode == 3:
            for i in (10, 64, 100):
                src = native(strip, i, k)
                yield x + i, 100, five_n(src), "StretchEdge mode 3 fill above"


def check_tunnel(v, pics):
    tex = pics["texture"]
    dist, du, dv = int(v["dist"]), int(v["du"]), int(v["dv"])
    left, top, gw, gh = (int(t) for t in v["grid"].split(","))
    cx, cy = gw // 2, gh // 2
    T = 256 / (2 * math.tan(math.pi / 8 / 2))
    J = f32(T / 32)
    for i in range(7, gh, 37):
        for j in range(5, gw, 41):
            dx, dy = j - cx, i - cy
            if abs(dx) + abs(dy) < 60:
                continue  # near the centre a rounding moves the row far
            I = {0: f32(math.sqrt(dx * dx + dy * dy)), 1: max(abs(dx), abs(dy)), 2: (abs(dx) + abs(dy)) / 2}[dist]
            u = trunc(math.atan2(dy, dx) * (256 / (2 * math.pi)))
            vv = trunc((math.sqrt(cx * cx + cy * cy) - I) * J / I)
            wants = []
            for e in (-1, 0, 1):
                for f in (-1, 0, 1):
                    wants.append(tex.five(((u + e) % 256 + du) % 256, ((vv + f) % 256 + dv) % 256))
            yield left + j, top + i, wants, f"tunnel cell ({i},{j})"


def check_wipes(v, pics):
    l, t, r, b = (int(x) for x in v["clip"].split(","))
    for y in PROBE_Y:
        for x in PROBE_X:
            inside = l <= x < r and t <= y < b
            yield x, y, (pics["photo"] if inside else pics["night"]).five(x, y), \
                f"clip {l},{t},{r},{b} {'in' if inside else 'out'}"


def check_raster(v, pics):
    sprite, reel = pics["sprite"], pics["reel"]
    mode, blocks = int(v["mode"]), int(v["blocks"])
    # DrawDrum: every row of the turning reel is a whole row of the reel picture, and the rising
    # half of the curve shows at least two of its five symbols (32 rows each)
    dx, dy = (int(t) for t in v["drum"].split(","))
    columns = range(2, 128, 5)
    bands = {}
    for r in range(reel.h):
        bands.setdefault(tuple(reel.five(c, r) for c in columns), set()).add(r // 32)

    def drum(cap):
        seen = set()
        for y in range(dy, dy + reel.h):
            row = tuple(cap.five(dx + c, y) for c in columns)
            if row not in bands:
                return f"DrawDrum: row {y} is no row of the reel"
            if len(bands[row]) == 1:
                seen |= bands[row]
        return None if len(seen) >= 2 else f"DrawDrum: the symbols of {sorted(seen)} only"
    yield ("test", drum, "DrawDrum")
    for sx, sy in SPRITE_PROBES + ((20, 64), (100, 30), (64, 120)):
        # DrawMirrored: columns mirrored in modes 1 and 3, rows in 2 and 3; 0 stays transparent
        cx = 127 - sx if mode in (1, 3) else sx
        cy = 127 - sy if mode in (2, 3) else sy
        src = native(sprite, cx, cy)
        px, py = panel(1)
        if raw(src):
            yield px + sx, py + sy, five_n(src), f"DrawMirrored mode {mode}"
        # DrawRowBlocks: destination row r shows source row r rounded down to a multiple of n
        src = native(sprite, sx, sy // blocks * blocks)
        px, py = panel(2)
        if raw(src):
            yield px + sx, py + sy, five_n(src), f"DrawRowBlocks {blocks}"
        # DrawInterlaced with 2: rows 2, 4, ... of the source at their own rows
        px, py = panel(3)
        row = sy - sy % 2
        src = native(sprite, sx, row)
        if row >= 2 and raw(src):
            yield px + sx, py + row, five_n(src), "DrawInterlaced 2"


def fire_coloured(c):
    return c[0] >= 16 and c[1] <= c[0] - 6 and c[2] <= 10


def not_fire(c):  # a colour no flame shows: more green or blue than red
    return c[1] > c[0] or c[2] > c[0]


def check_filters(v, pics):
    photo, emblem = pics["photo"], pics["emblem"]
    # the flames: fire colours fill a good part of the rows the bonfire has risen through so far
    # (one a step, up to 60 rows), and neither flame shows any other colour
    fl, ft, fr, fb = rect(v["fire"])
    risen = min(int(v["burning"]), 60)
    yield ("where", (fl, ft, fr, fb), fire_coloured, (fr - fl) * risen // 3, W * H, "fire-coloured bonfire pixels")
    for name in ("fire", "puffs"):
        yield ("where", tuple(rect(v[name])), not_fire, 0, 0, f"{name} pixels in colours that are not fire's")
    zx, zy, zw, zh, dotted = (int(t) for t in v["zoom2"].split(","))
    x4, y4, w4, h4 = (int(t) for t in v["zoom4"].split(","))

    def before(x, y):
        """The frame before the zooms: the landscape, with the badge's parts under the two zooms."""
        if zx <= x < zx + zw and zy <= y < zy + zh:
            return emblem.five(30 + x - zx, 30 + y - zy)
        if x4 <= x < x4 + w4 and y4 <= y < y4 + h4:
            return emblem.five(40 + x - x4, 4 + y - y4)
        return photo.five(x, y)
    for j in range(0, zh, 7):
        for i in range(0, zw, 9):
            want = before(zx + i, zy + j)
            for a, b in ((0, 0), (1, 0), (0, 1), (1, 1)):
                x, y = zx + 2 * i + a, zy + 2 * j + b
                if 440 <= x < 480 and 80 <= y < 120:
                    continue  # the grain goes over this part afterwards
                if dotted and (a or b):
                    continue  # the dotted zoom leaves these as the work object held them
                yield x, y, want, "Zoom2" + (" dotted" if dotted else "")
    for j in range(0, h4, 3):
        for i in range(0, w4, 4):
            for a, b in ((0, 0), (3, 1), (2, 3)):
                yield x4 + 4 * i + a, y4 + 4 * j + b, before(x4 + i, y4 + j), "Zoom4"
    cx, cy, radius, block = (int(t) for t in v["mosaic"].split(","))
    in_blur = lambda x, y: 320 <= x < 420 and 330 <= y < 430
    for n in range(-radius + 1, radius, 11):
        for m in range(-radius + 1, radius, 13):
            x, y = cx + m, cy + n
            if y >= 430 or in_blur(x, y):
                continue
            if trunc(math.sqrt(m * m + n * n)) < radius:
                dx = -radius + (m + radius) // block * block
                dy = -radius + (n + radius) // block * block
                if in_blur(cx + dx, cy + dy):
                    continue
                yield x, y, photo.five(cx + dx, cy + dy), f"CircleMosaic block {block}"
            else:
                yield x, y, photo.five(x, y), "outside the mosaic's disc"
    shift = int(v["grain"].split(",")[0])
    for y in range(332, 428, 13):
        for x in range(202, 298, 11):
            c = photo.five(x, y)
            yield x, y, [tuple(min(q + (g << shift), 31) for q in c) for g in range(3)], f"Grain shift {shift}"
    if not dotted:
        for y in range(82, 118, 9):
            for x in range(442, 478, 9):
                zoomed = x < zx + 2 * zw and y < zy + 2 * zh
                c = before(zx + (x - zx) // 2, zy + (y - zy) // 2) if zoomed else photo.five(x, y)
                yield x, y, [(min(c[0] + (g << 2), 31), c[1], min(c[2] + (g << 2), 31)) for g in range(3)], \
                    "GrainChannels red and blue"
    # BlurFade on blue over the badge at (320, 330, 100, 100), several passes: each in place, its
    # left and upper neighbours already new
    bx, by, bw, bh = 320, 330, 100, 100
    px = [[emblem.five(14 + i, 14 + j) for i in range(bw)] for j in range(bh)]
    for _ in range(int(v["blur"])):
        for j in range(1, bh - 1):
            for i in range(1, bw - 1):
                avg = [(px[j][i - 1][c] + px[j][i + 1][c] + px[j - 1][i][c] + px[j + 1][i][c]) >> 2 for c in range(3)]
                if avg[2]:
                    avg[2] -= 1
                px[j][i] = tuple(avg)
    for j in range(3, bh - 3, 9):
        for i in range(3, bw - 3, 8):
            x, y = bx + i, by + j
            if math.hypot(x - cx, y - cy) < radius + 2 or y >= 430 - 4:
                continue
            yield x, y, px[j][i], "BlurFade blue"


def rect(text):
    return [int(t) for t in text.split(",")]


def check_textboxes(v, pics):
    photo = pics["photo"]
    if v["phase"] == "boxes":
        flags = int(v["flags"])
        for key, box, colour, back in (("plain", (20, 80, 300, 300), (31, 31, 31), (2, 4, 8)),
                                       # the smoothed box's solid parts: (nine samples + the maximum) / 8
                                       ("smooth", (330, 80, 620, 300), (31, 31, 12), (5, 5, 8))):
            l, t, r, b = rect(v[key])
            # beside and below what the box used, the landscape is untouched
            for y in range(t, min(b, 300), 9):
                for x in range(r + 4, box[2], 7):
                    yield x, y, photo.five(x, y), f"{key} box right of its text"
            for y in range(b + 6, 300, 9):
                for x in range(l, r, 17):
                    yield x, y, photo.five(x, y), f"{key} box below its text"
            yield ("count", (l, t, r, b), colour, 20, f"{key} box: pixels in the text colour")
            if flags & 0x100 and key == "plain":  # the smoothed shadow is blended into its neighbours
                yield ("count", (l, t, r + 3, b + 3), back, 5, f"{key} box: shadow pixels")
    else:
        shown, count = int(v["shown"]), int(v["count"])
        if shown <= count:
            nl, nt, nr, nb = rect(v["next"])
            if nr > nl:
                for y in range(nt, nb, 3):
                    for x in range(nl, nr, 3):
                        yield x, y, photo.five(x, y), "reveal: the next character is not shown yet"
            ll, lt, lr, lb = rect(v["last"])
            if lr > ll:
                yield ("count", (ll, lt, lr, lb), (31, 31, 16), 3, "reveal: the last character shown")


PANEL = (16 * 31 // 255, (24 * 63 // 255) >> 1, 56 * 31 // 255)  # the tour's Raw(16, 24, 56)


def check_caption(v, pics):
    """The caption and key lines end inside the screen: a margin at the right stays the panel's colour."""
    for y in list(range(2, AREA_TOP)) + list(range(AREA_BOTTOM, H - 1)):
        for x in range(W - 12, W):
            yield x, y, PANEL, "caption margin (a line runs off the screen)"


CHECKS = {
    "transitions": check_transitions,
    "primitives": check_primitives,
    "blends": check_blends,
    "light": check_light,
    "glow": check_glow,
    "rotation": check_rotation,
    "warps": check_warps,
    "tunnel": check_tunnel,
    "wipes": check_wipes,
    "raster": check_raster,
    "filters": check_filters,
    "textboxes": check_textboxes,
}


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    pictures, log, captures = sys.argv[1], sys.argv[2], sys.argv[3:]
    pics = {name: Bmp(os.path.join(pictures, name + ".bmp"))
            for name in ("photo", "cover", "tiles", "sprite", "texture", "heat", "glow", "night", "emblem", "star",
                         "water", "strip", "reel")}
    frames = parse_log(log)
    failed = 0
    checked = {}
    for path in captures:
        cap = Bmp(path)
        stamp = read_stamp(cap)
        name = os.path.basename(path)
        if stamp is None:
            print(f"{name}: no legible frame stamp")
            continue
        k, _ = stamp
        v = frames.get(k)
        if v is None:
            print(f"{name}: frame {k} is not in the log")
            failed += 1
            continue
        scene = v["scene"]
        rule = CHECKS.get(scene)
        if rule is None:
            print(f"{name}: {scene} has no check")
            continue
        if scene != "transitions" and v["transition"].split(",")[1] != "0":
            print(f"{name}: frame {k} {scene}: a transition runs, not checked")
            continue
        probes = list(rule(v, pics) or [])
        if v["transition"].split(",")[1] == "0":
            probes += check_caption(v, pics)
        bad = []
        for probe in probes:
            if probe[0] == "test":  # a rule over the whole capture
                problem = probe[1](cap)
                if problem:
                    bad.append(problem)
                continue
            if probe[0] == "where":  # between lo and hi pixels inside a rectangle pass a test
                _, (l, t, r, b), test, lo, hi, what = probe
                found = sum(1 for y in range(max(t, 0), min(b, H)) for x in range(max(l, 0), min(r, W))
                            if test(cap.five(x, y)))
                if not lo <= found <= hi:
                    bad.append(f"{what}: {found} in ({l},{t},{r},{b}), expected {lo} to {hi}")
                continue
            if probe[0] == "count":  # at least n pixels of a colour inside a rectangle
                _, (l, t, r, b), colour, n, what = probe
                found = sum(1 for y in range(max(t, 0), min(b, H)) for x in range(max(l, 0), min(r, W))
                            if cap.five(x, y) == colour)
                if found < n:
                    bad.append(f"{what}: {found} in ({l},{t},{r},{b}), expected at least {n}")
                continue
            x, y, want, what = probe[:4]
            tolerance = max(TOLERANCE, probe[4] if len(probe) > 4 else 0)
            got = cap.five(x, y)
            wants = want if isinstance(want, list) else [want]
            if not any(all(abs(a - b) <= tolerance for a, b in zip(got, w)) for w in wants):
                shown = wants[0] if len(wants) == 1 else f"one of {sorted(set(wants))[:4]}..."
                bad.append(f"({x},{y}) {what}: {got}, expected {shown}")
        checked.setdefault(scene, 0)
        if probes:
            checked[scene] += 1
        status = "ok" if not bad else "FAIL"
        kind, step, direction, _ = v["transition"].split(",")
        note = f" (kind {kind} step {step})" if scene == "transitions" and step != "0" else ""
        print(f"{name}: frame {k} {scene}{note}: {len(probes)} pixels {status}")
        for b in bad[:8]:
            print("   " + b)
        failed += bool(bad)
    print("checked: " + ", ".join(f"{s} x{n}" for s, n in sorted(checked.items())))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
