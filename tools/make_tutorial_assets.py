#!/usr/bin/env python3
"""Makes the tutorial game's files: docs/tutorial/art/back.bmp (the background),
docs/tutorial/pictures/block.bmp (the block, packed by ompack) and
docs/tutorial/sfx/bell.wav (the bell, packed by ompack).

Run once from anywhere (python3 tools/make_tutorial_assets.py); the output is
committed. Only the standard library is used and every run gives the same bytes.
The background is an 8-bit run-length BMP (a sky of horizontal bands compresses
to a few bytes a row); nothing in it is black, the colour key.
"""

import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "docs", "tutorial")
W, H = 640, 480
GROUND = 400  # the block slides on the ground at y 420..449


def bmp_header(width, height, bits, compression, image, colours):
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, len(image), 2835, 2835,
                       colours, 0)
    offset = 14 + 40 + 4 * colours
    return struct.pack("<2sIHHI", b"BM", offset + len(image), 0, 0, offset) + info


def background():
    """Sky from deep blue to pale, a sun, hills and the ground: a palette index per pixel."""
    palette = []
    for i in range(160):  # sky
        t = i / 159
        palette.append((int(40 + 150 * t), int(70 + 140 * t), int(150 + 90 * t)))
    sun, hill, far_hill, grass, soil = 160, 161, 162, 163, 164
    palette += [(250, 220, 120), (70, 140, 80), (110, 160, 120), (90, 170, 70), (120, 90, 60)]
    palette += [(0, 0, 0)] * (256 - len(palette))
    rows = []
    for y in range(H):
        row = []
        for x in range(W):
            if y >= GROUND + 50:
                c = soil
            elif y >= GROUND:
                c = grass
            elif y > GROUND - 60 + 25 * math.sin(x / 90.0) and y > 250:
                c = hill
            elif y > GROUND - 110 + 30 * math.sin(x / 140.0 + 1.3):
                c = far_hill
            elif (x - 500) ** 2 + (y - 90) ** 2 < 45 ** 2:
                c = sun
            else:
                c = min(159, y * 160 // (GROUND - 40))
            row.append(c)
        rows.append(row)
    # RLE8: (count, index) runs, end of line (0, 0), end of picture (0, 1); rows bottom up.
    image = bytearray()
    for row in reversed(rows):
        x = 0
        while x < W:
            n = 1
            while x + n < W and n < 255 and row[x + n] == row[x]:
                n += 1
            image += bytes((n, row[x]))
            x += n
        image += b"\0\0"
    image[-2:] = b"\0\1"
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    return bmp_header(W, H, 8, 1, bytes(image), 256) + table + bytes(image)


def block():
    """Two 30 x 30 tiles side by side: tile 0 is black (transparent), tile 1 (x 30..59,
    the game's source rectangle) an orange block with a light top edge and darker sides."""
    w, h = 60, 30
    rows = []
    for y in range(h):
        row = bytearray()
        for x in range(w):
            if x < 30:
                r, g, b = 0, 0, 0
            elif y < 4:
                r, g, b = 250, 190, 110
            elif y >= 26 or x < 32 or x >= 58:
                r, g, b = 160, 80, 30
            else:
                r, g, b = 230, 130, 50
            row += bytes((b, g, r))
        row += b"\0" * ((-len(row)) % 4)
        rows.append(row)
    image = b"".join(reversed(rows))
    return bmp_header(w, h, 24, 0, image, 0) + image


def bell():
    """Half a second of a struck bell: a few inharmonic partials that fade."""
    rate, n = 22050, 11025
    partials = [(880.0, 1.0, 5.0), (1760.0 * 1.19, 0.5, 8.0), (880.0 * 2.76, 0.3, 12.0)]
    samples = bytearray()
    for i in range(n):
        t = i / rate
        v = sum(a * math.exp(-d * t) * math.sin(2 * math.pi * f * t) for f, a, d in partials)
        attack = min(1.0, i / 40)
        samples += struct.pack("<h", int(round(9000 * attack * v)))
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(samples)) + samples
    return b"RIFF" + struct.pack("<I", len(body)) + body


def main():
    for name, data in (("art/back.bmp", background()), ("pictures/block.bmp", block()), ("sfx/bell.wav", bell())):
        path = os.path.join(OUT, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        print(f"{os.path.relpath(path)}: {len(data)} bytes")


if __name__ == "__main__":
    main()
