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
        if not line.startswith("tour k="):
            continue
        values = dict(re.findall(r"(\w+)=(\S+)", line))
        frames[int(values["k"])] = values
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


CHECKS = {
    "transitions": check_transitions,
    "primitives": check_primitives,
}


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    pictures, log, captures = sys.argv[1], sys.argv[2], sys.argv[3:]
    pics = {name: Bmp(os.path.join(pictures, name + ".bmp"))
            for name in ("photo", "cover", "tiles", "sprite", "texture", "heat", "glow")}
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
        bad = []
        for x, y, want, what in probes:
            got = cap.five(x, y)
            if any(abs(a - b) > 1 for a, b in zip(got, want)):
                bad.append(f"({x},{y}) {what}: {got}, expected {want}")
        checked.setdefault(scene, 0)
        if probes:
            checked[scene] += 1
        status = "ok" if not bad else "FAIL"
        print(f"{name}: frame {k} {scene}: {len(probes)} pixels {status}")
        for b in bad[:8]:
            print("   " + b)
        failed += bool(bad)
    print("checked: " + ", ".join(f"{s} x{n}" for s, n in sorted(checked.items())))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
