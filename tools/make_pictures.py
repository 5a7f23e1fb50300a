#!/usr/bin/env python3
"""Draws the practice game's pictures: assets/bmp/block.bmp and assets/bmp/back.bmp.

Run once from anywhere (python3 tools/make_pictures.py); the output is
committed. Only the standard library is used, and the result is the same on
every run (the star field has a fixed seed).

Both pictures are drawn with black as the transparent colour, and on a 16-bit
screen every colour whose 5-6-5 value is 0 turns transparent too, so nothing
meant to be seen is darker than that: `solid()` keeps every pixel above it.
"""

import math
import os
import random
import struct

TILE = 30
TILES = 10

# Where the game draws its board: cell (c, r) at (170 + 30c, 120 + 30r),
# columns 1..8 playable, 0 and 9 the walls; a new piece enters at y 90.
BOARD_LEFT, BOARD_TOP = 200, 120
BOARD_RIGHT, BOARD_BOTTOM = 440, 480
WALL_LEFT_X, WALL_RIGHT_X = 170, 440
WALL_TOP = 92
SCREEN_W, SCREEN_H = 640, 480


def clamp(v, lo=0.0, hi=255.0):
    return lo if v < lo else hi if v > hi else v


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def scale(c, k):
    return tuple(v * k for v in c)


def solid(c):
    """Rounds a colour and keeps it visible: never 0 in 5-6-5 (the key colour)."""
    r, g, b = (int(round(clamp(v))) for v in c)
    if r < 8 and g < 4 and b < 8:
        b = 8
    return (r, g, b)


WHITE = (255.0, 255.0, 255.0)


class Canvas:
    def __init__(self, w, h, colour=(0.0, 0.0, 0.0)):
        self.w, self.h = w, h
        self.px = [list(colour) for _ in range(w * h)]

    def get(self, x, y):
        return tuple(self.px[y * self.w + x])

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y * self.w + x] = list(c)

    def blend(self, x, y, c, a):
        if 0 <= x < self.w and 0 <= y < self.h and a > 0:
            p = self.px[y * self.w + x]
            a = min(a, 1.0)
            for i in range(3):
                p[i] += (c[i] - p[i]) * a

    def add(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            p = self.px[y * self.w + x]
            for i in range(3):
                p[i] += c[i]

    def write_bmp(self, path, keep_black=False):
        """24-bit uncompressed, bottom-up rows padded to four bytes."""
        row_size = (self.w * 3 + 3) & ~3
        data = bytearray()
        for y in range(self.h - 1, -1, -1):
            row = bytearray()
            for x in range(self.w):
                c = self.get(x, y)
                if keep_black and c == (0.0, 0.0, 0.0):
                    r, g, b = 0, 0, 0
                else:
                    r, g, b = solid(c)
                row += bytes((b, g, r))
            row += b"\0" * (row_size - len(row))
            data += row
        header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 14 + 40)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        with open(path, "wb") as f:
            f.write(header + info + data)


# ---- Blocks ----

BLOCK_COLOURS = [
    None,                   # 0: empty cell, transparent
    (232.0, 58.0, 72.0),    # 1 red
    (250.0, 146.0, 36.0),   # 2 orange
    (246.0, 214.0, 48.0),   # 3 yellow
    (76.0, 204.0, 92.0),    # 4 green
    (44.0, 200.0, 232.0),   # 5 cyan
    (66.0, 108.0, 238.0),   # 6 blue
    (160.0, 88.0, 232.0),   # 7 purple
    (242.0, 96.0, 184.0),   # 8 pink
    (196.0, 202.0, 218.0),  # 9 silver
]


def draw_block(canvas, ox, base):
    bevel = 4
    for y in range(TILE):
        for x in range(TILE):
            if x in (0, TILE - 1) or y in (0, TILE - 1):
                c = scale(base, 0.42)  # a dark rim in the block's own hue
            else:
                left, top, right, bottom = x - 1, y - 1, TILE - 2 - x, TILE - 2 - y
                nearest = min(left, top, right, bottom)
                if nearest < bevel:
                    if top == nearest:
                        c = mix(base, WHITE, 0.55 - 0.08 * top)
                    elif left == nearest:
                        c = mix(base, WHITE, 0.30 - 0.05 * left)
                    elif bottom == nearest:
                        c = scale(base, 0.58 + 0.04 * bottom)
                    else:
                        c = scale(base, 0.72 + 0.03 * right)
                else:
                    # Face: lit from the top left, a soft gloss on the upper half.
                    t = (y - bevel) / (TILE - 2 * bevel - 2)
                    c = mix(mix(base, WHITE, 0.18), scale(base, 0.86), t)
                    gx, gy = (x - 11.0) / 10.0, (y - 9.0) / 6.0
                    gloss = 1.0 - (gx * gx + gy * gy)
                    if gloss > 0:
                        c = mix(c, WHITE, 0.28 * gloss)
                    # A faint inner edge gives the face some depth.
                    if nearest == bevel:
                        c = scale(c, 0.93)
            canvas.put(ox + x, y, c)
    # The glint.
    for dx, dy, a in ((6, 6, 0.85), (7, 6, 0.6), (6, 7, 0.6), (7, 7, 0.45), (8, 6, 0.3), (6, 8, 0.3), (9, 6, 0.12)):
        canvas.blend(ox + dx, dy, WHITE, a)


def make_blocks():
    canvas = Canvas(TILE * TILES, TILE)  # black: tile 0 stays transparent
    for v in range(1, TILES):
        draw_block(canvas, v * TILE, BLOCK_COLOURS[v])
    return canvas


# ---- Lettering: a 5 x 7 pixel alphabet for the few words on the background ----

GLYPHS = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "C": ["01111", "10000", "10000", "10000", "10000", "10000", "01111"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "I": ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "Q": ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "<": ["00000", "00100", "01000", "11111", "01000", "00100", "00000"],
    ">": ["00000", "00100", "00010", "11111", "00010", "00100", "00000"],
    "v": ["00100", "00100", "00100", "10101", "01110", "00100", "00000"],
}


def text_width(text, size):
    return len(text) * 6 * size - size


def draw_text(canvas, x, y, text, size, colour, shadow=True):
    for i, ch in enumerate(text):
        rows = GLYPHS.get(ch)
        if not rows:
            continue
        for gy, row in enumerate(rows):
            for gx, bit in enumerate(row):
                if bit != "1":
                    continue
                for sy in range(size):
                    for sx in range(size):
                        px, py = x + (i * 6 + gx) * size + sx, y + gy * size + sy
                        if shadow:
                            canvas.blend(px + 1, py + 1, (4.0, 4.0, 16.0), 0.55)
                        canvas.put(px, py, colour)


def draw_title(canvas, cx, y, word, cell, hue_from, hue_to):
    """A word built of small bevelled blocks, coloured along the word."""
    width = (len(word) * 6 - 1) * cell
    x0 = cx - width // 2
    for i, ch in enumerate(word):
        rows = GLYPHS[ch]
        for gy, row in enumerate(rows):
            for gx, bit in enumerate(row):
                if bit != "1":
                    continue
                t = (i * 6 + gx) / max(1, len(word) * 6 - 2)
                base = mix(hue_from, hue_to, t)
                bx, by = x0 + (i * 6 + gx) * cell, y + gy * cell
                for yy in range(cell + 2):
                    for xx in range(cell + 2):  # soft shadow
                        canvas.blend(bx + xx + 1, by + yy + 2, (6.0, 6.0, 20.0), 0.35)
                for yy in range(cell):
                    for xx in range(cell):
                        if yy == 0 or xx == 0:
                            c = mix(base, WHITE, 0.45)
                        elif yy == cell - 1 or xx == cell - 1:
                            c = scale(base, 0.55)
                        else:
                            c = mix(base, WHITE, 0.12 * (1 - yy / cell))
                        canvas.put(bx + xx, by + yy, c)


def rounded_panel(canvas, x0, y0, x1, y1, radius, fill, alpha, border):
    for y in range(y0, y1):
        for x in range(x0, x1):
            dx = max(x0 + radius - x, 0, x - (x1 - 1 - radius))
            dy = max(y0 + radius - y, 0, y - (y1 - 1 - radius))
            d = math.hypot(dx, dy)
            if d > radius + 0.5:
                continue
            edge = d > radius - 1.0 or (dx == 0 and dy == 0 and (x in (x0, x1 - 1) or y in (y0, y1 - 1)))
            if edge:
                canvas.blend(x, y, border, 0.7)
            else:
                canvas.blend(x, y, fill, alpha)


def keycap(canvas, x, y, w, h, label):
    rounded_panel(canvas, x, y + 2, x + w, y + h + 2, 3, (8.0, 8.0, 24.0), 0.6, (8.0, 8.0, 24.0))
    rounded_panel(canvas, x, y, x + w, y + h, 3, (196.0, 204.0, 228.0), 0.95, (120.0, 128.0, 160.0))
    for xx in range(x + 2, x + w - 2):
        canvas.blend(xx, y + 1, WHITE, 0.6)
    tw = text_width(label, 1)
    draw_text(canvas, x + (w - tw) // 2, y + (h - 7) // 2, label, 1, (40.0, 46.0, 84.0), shadow=False)


# ---- Background ----

def make_background():
    canvas = Canvas(SCREEN_W, SCREEN_H)
    rng = random.Random(1996)
    top, bottom = (16.0, 22.0, 62.0), (58.0, 30.0, 84.0)
    glow = (44.0, 70.0, 130.0)
    cx, cy = 320.0, 290.0
    for y in range(SCREEN_H):
        row = mix(top, bottom, y / (SCREEN_H - 1))
        for x in range(SCREEN_W):
            c = row
            # A soft glow behind the board.
            d = math.hypot((x - cx) / 260.0, (y - cy) / 240.0)
            c = tuple(c[i] + glow[i] * max(0.0, 1.0 - d) ** 2 for i in range(3))
            # A faint diamond lattice.
            if (x + y) % 24 == 0 or (x - y) % 24 == 0:
                c = tuple(v + 7.0 for v in c)
            # Vignette.
            vx, vy = (x - 320.0) / 320.0, (y - 240.0) / 240.0
            c = scale(c, 1.0 - 0.32 * min(1.0, (vx * vx + vy * vy) * 0.6))
            canvas.put(x, y, c)

    # Stars, fewer and dimmer towards the bottom.
    for _ in range(170):
        x, y = rng.randrange(SCREEN_W), rng.randrange(SCREEN_H)
        if WALL_LEFT_X - 12 <= x < WALL_RIGHT_X + 42 or (x < 150 and y < 40):
            continue
        b = rng.uniform(0.25, 0.9) * (1.0 - 0.6 * y / SCREEN_H)
        tint = mix(WHITE, (170.0, 200.0, 255.0), rng.random())
        canvas.blend(x, y, tint, b)
        if b > 0.7:
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                canvas.blend(x + dx, y + dy, tint, b * 0.35)

    # Drop shadow of the walls and board.
    for y in range(WALL_TOP + 4, SCREEN_H):
        for x in range(WALL_LEFT_X - 14, WALL_RIGHT_X + 30 + 14):
            outside = max(WALL_LEFT_X - x, x - (WALL_RIGHT_X + 29), 0)
            if outside:
                canvas.blend(x, y, (4.0, 4.0, 14.0), 0.45 * (1.0 - outside / 14.0))

    # The well: dark, recessed, a quiet grid of the 8 x 12 cells.
    well_top, well_bottom = (16.0, 20.0, 44.0), (22.0, 22.0, 52.0)
    for y in range(WALL_TOP + 6, BOARD_BOTTOM):
        for x in range(BOARD_LEFT, BOARD_RIGHT):
            base = mix(well_top, well_bottom, (y - BOARD_TOP) / (BOARD_BOTTOM - BOARD_TOP))
            if y < BOARD_TOP:  # the mouth above the first row fades into the sky
                a = 0.85 * (y - (WALL_TOP + 6)) / (BOARD_TOP - (WALL_TOP + 6))
                canvas.blend(x, y, base, a)
                continue
            cx_, cy_ = (x - BOARD_LEFT) % TILE, (y - BOARD_TOP) % TILE
            c = base
            if cx_ == 0 or cy_ == 0:
                c = mix(base, (70.0, 84.0, 140.0), 0.45)
            elif cx_ == TILE - 1 or cy_ == TILE - 1:
                c = scale(base, 0.8)
            elif cx_ == 1 or cy_ == 1:
                c = scale(base, 0.88)
            else:
                # A hint of a dimple in each cell's centre.
                d = math.hypot(cx_ - 15.0, cy_ - 15.0)
                if d < 2.0:
                    c = mix(base, (60.0, 72.0, 120.0), 0.35)
            # Inner shadow from the walls and the top.
            shade = max(0.0, 1.0 - (x - BOARD_LEFT) / 10.0) * 0.35 + max(0.0, 1.0 - (BOARD_RIGHT - 1 - x) / 10.0) * 0.25
            canvas.put(x, y, scale(c, 1.0 - shade))
    for x in range(BOARD_LEFT, BOARD_RIGHT):  # the rim of the first row
        canvas.blend(x, BOARD_TOP, (110.0, 130.0, 200.0), 0.35)

    # Walls: steel blocks, one per board row, a rounded cap on top.
    steel = (104.0, 116.0, 156.0)
    for wx in (WALL_LEFT_X, WALL_RIGHT_X):
        for top_y in [WALL_TOP] + list(range(BOARD_TOP, BOARD_BOTTOM, TILE)):
            h = (BOARD_TOP - WALL_TOP) if top_y == WALL_TOP else TILE
            for y in range(h):
                for x in range(TILE):
                    if top_y == WALL_TOP:  # rounded corners of the cap
                        r = 6
                        dx = max(r - x, 0, x - (TILE - 1 - r))
                        dy = max(r - y, 0)
                        if math.hypot(dx, dy) > r + 0.3:
                            continue
                    left, top_, right, bottom = x, y, TILE - 1 - x, h - 1 - y
                    nearest = min(left, top_, right, bottom)
                    if nearest == 0:
                        c = scale(steel, 0.45)
                    elif nearest < 3:
                        if top_ == nearest:
                            c = mix(steel, WHITE, 0.42)
                        elif left == nearest:
                            c = mix(steel, WHITE, 0.22)
                        elif bottom == nearest:
                            c = scale(steel, 0.6)
                        else:
                            c = scale(steel, 0.72)
                    else:
                        t = y / max(1, h - 1)
                        c = mix(mix(steel, WHITE, 0.1), scale(steel, 0.88), t)
                        # Brushed look.
                        c = tuple(v + ((x * 7 + y * 3) % 5 - 2) * 1.5 for v in c)
                    canvas.put(wx + x, top_y + y, c)
            # A rivet in each block.
            rx, ry = wx + 15, top_y + h // 2
            for dy in range(-2, 3):
                for dx in range(-2, 3):
                    d = math.hypot(dx, dy)
                    if d <= 2.2:
                        c = mix(scale(steel, 0.7), WHITE, 0.5 if dx + dy < 0 else 0.0)
                        canvas.put(rx + dx, ry + dy, c)
        # A cool accent light along the wall's inner face.
        inner = wx + TILE - 1 if wx == WALL_LEFT_X else wx
        for y in range(BOARD_TOP, BOARD_BOTTOM):
            canvas.blend(inner, y, (120.0, 210.0, 255.0), 0.55)

    # Title on the right, help on the left.
    draw_title(canvas, 555, 124, "PILE", 6, (255.0, 120.0, 60.0), (250.0, 210.0, 60.0))
    draw_title(canvas, 555, 180, "FALL", 6, (60.0, 200.0, 240.0), (150.0, 110.0, 245.0))

    rounded_panel(canvas, 16, 318, 154, 446, 8, (10.0, 12.0, 34.0), 0.55, (110.0, 130.0, 200.0))
    label = (214.0, 222.0, 246.0)
    keycap(canvas, 30, 334, 22, 20, "<")
    keycap(canvas, 56, 334, 22, 20, ">")
    draw_text(canvas, 90, 340, "MOVE", 1, label)
    keycap(canvas, 43, 368, 22, 20, "v")
    draw_text(canvas, 90, 374, "DROP", 1, label)
    keycap(canvas, 30, 402, 48, 20, "ESC")
    draw_text(canvas, 90, 408, "QUIT", 1, label)
    return canvas


def read_bmp(path):
    with open(path, "rb") as f:
        data = f.read()
    offset, = struct.unpack_from("<I", data, 10)
    w, h, _, bits = struct.unpack_from("<iiHH", data, 18)
    assert bits == 24
    row_size = (w * 3 + 3) & ~3
    return w, h, lambda x, y: tuple(reversed(data[offset + (h - 1 - y) * row_size + 3 * x:][:3]))


def keyed(c):  # the pixel a 16-bit screen would treat as the transparent colour
    return (c[0] >> 3) == 0 and (c[1] >> 2) == 0 and (c[2] >> 3) == 0


def check(block_path, back_path):
    w, h, pixel = read_bmp(block_path)
    assert (w, h) == (TILE * TILES, TILE)
    assert all(pixel(x, y) == (0, 0, 0) for y in range(TILE) for x in range(TILE)), "tile 0 is transparent"
    faces = set()
    for v in range(1, TILES):
        assert not any(keyed(pixel(v * TILE + x, y)) for y in range(TILE) for x in range(TILE)), f"tile {v} has holes"
        faces.add(pixel(v * TILE + 15, 20))
    assert len(faces) == TILES - 1, "tiles are distinct"
    w, h, pixel = read_bmp(back_path)
    assert (w, h) == (SCREEN_W, SCREEN_H)
    assert not any(keyed(pixel(x, y)) for y in range(h) for x in range(w)), "background has holes"


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = os.path.join(root, "assets", "bmp")
    os.makedirs(out, exist_ok=True)
    block, back = os.path.join(out, "block.bmp"), os.path.join(out, "back.bmp")
    make_blocks().write_bmp(block, keep_black=True)
    make_background().write_bmp(back)
    check(block, back)


if __name__ == "__main__":
    main()
