#!/usr/bin/env python3
"""Compares two sets of frame captures (24-bit BMP files of the same names).

  compare_captures.py DIR_A DIR_B STEP [DIR_AGAIN ...]

Every file in DIR_A must be in DIR_B with the same size, and every channel of
every pixel within STEP of the other (0: byte-identical pixels). With
DIR_AGAIN, more runs of A's program with other random seeds, the 16x16
tiles where A and any AGAIN differ anywhere are drawn from the random generator
and are left out whole, with the tiles around them (two seeds may agree by
chance on part of a random area, most often at its edges). Prints how many were identical and the largest difference; exit
status 1 on a mismatch.
"""
import os
import struct
import sys


def pixels(path):
    data = open(path, "rb").read()
    if data[:2] != b"BM":
        raise SystemExit(f"{path}: not a BMP file")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bits = struct.unpack_from("<H", data, 28)[0]
    if bits != 24:
        raise SystemExit(f"{path}: {bits}-bit, expected 24-bit")
    return (width, height), data[offset:]


TILE = 16


def random_tiles(size, a, again):
    """The tiles (column, row) of a frame where the two runs differ."""
    width, height = size
    pitch = (width * 3 + 3) // 4 * 4
    tiles = set()
    for y in range(abs(height)):
        row_a, row_b = a[y * pitch:y * pitch + width * 3], again[y * pitch:y * pitch + width * 3]
        if row_a == row_b:
            continue
        for x in range(width):
            if row_a[x * 3:x * 3 + 3] != row_b[x * 3:x * 3 + 3]:
                tiles.add((x // TILE, y // TILE))
    return {(tx + dx, ty + dy) for tx, ty in tiles for dx in (-1, 0, 1) for dy in (-1, 0, 1)}


def largest_difference(size, a, b, skip):
    width, height = size
    pitch = (width * 3 + 3) // 4 * 4
    worst = 0
    for y in range(abs(height)):
        row_a, row_b = a[y * pitch:y * pitch + width * 3], b[y * pitch:y * pitch + width * 3]
        if row_a == row_b:
            continue
        for x in range(width):
            if (x // TILE, y // TILE) in skip:
                continue
            for c in range(3):
                worst = max(worst, abs(row_a[x * 3 + c] - row_b[x * 3 + c]))
    return worst


def main():
    a_dir, b_dir, step = sys.argv[1], sys.argv[2], int(sys.argv[3])
    again_dirs = sys.argv[4:]
    names = sorted(n for n in os.listdir(a_dir) if n.lower().endswith(".bmp"))
    if not names:
        raise SystemExit(f"no captures in {a_dir}")
    identical = worst = random_count = 0
    bad = []
    for name in names:
        other = os.path.join(b_dir, name)
        if not os.path.exists(other):
            bad.append(f"{name}: missing from {b_dir}")
            continue
        (size_a, a), (size_b, b) = pixels(os.path.join(a_dir, name)), pixels(other)
        if size_a != size_b or len(a) != len(b):
            bad.append(f"{name}: {size_a} against {size_b}")
            continue
        if a == b:
            identical += 1
            continue
        skip = set()
        for again_dir in again_dirs:
            _, again = pixels(os.path.join(again_dir, name))
            skip |= random_tiles(size_a, a, again)
        random_count += len(skip)
        diff = largest_difference(size_a, a, b, skip)
        worst = max(worst, diff)
        if diff > step:
            bad.append(f"{name}: a channel differs by {diff}")
    summary = f"{len(names)} captures, {identical} identical, largest difference {worst}"
    if again_dirs:
        summary += f", {random_count} random tiles of {TILE}x{TILE} left out"
    print(summary)
    for line in bad[:20]:
        print("  " + line)
    sys.exit(1 if bad else 0)


main()
