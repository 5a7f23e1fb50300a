#!/usr/bin/env python3
"""Draws the game's icon: assets/icon/pilefall.png (64 x 64, RGBA).

Run once from anywhere (python3 tools/make_icon.py); the output is committed.
The icon is the game in miniature: a falling pair of blocks over a short pile,
in the colours of the tiles of assets/bmp/block.bmp. Standard library only.
"""

import os
import struct
import zlib

SIZE = 64
CELL = 16

# Tile colours (as in tools/make_pictures.py): body and a lighter rim.
COLOURS = {
    "r": (214, 64, 64), "g": (72, 184, 88), "b": (72, 112, 222), "y": (230, 198, 64),
}
# Four columns by four rows of cells: the pair falls in the middle, the pile lies below.
LAYOUT = [
    ".rg.",
    "....",
    "b..y",
    "bgyy",
]


def pixel(x, y):
    row, col = y // CELL, x // CELL
    kind = LAYOUT[row][col]
    if kind == ".":
        return (0, 0, 0, 0)
    r, g, b = COLOURS[kind]
    u, v = x % CELL, y % CELL
    if u == 0 or v == 0 or u == CELL - 1 or v == CELL - 1:
        return (r // 2, g // 2, b // 2, 255)  # dark outline
    if u < 4 or v < 4:
        return (min(255, r + 50), min(255, g + 50), min(255, b + 50), 255)  # light from the top left
    return (r, g, b, 255)


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = os.path.join(root, "assets", "icon", "pilefall.png")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    with open(out, "wb") as f:
        f.write(png(SIZE, SIZE, rows))
    print(out)


if __name__ == "__main__":
    main()
