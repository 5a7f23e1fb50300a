#!/usr/bin/env python3
"""Makes docs/screenshot.png: Pilefall run headless with a fixed script (the
down arrow held, pieces sent left and right), frame FRAME captured as BMP by
the game itself (--capture) and converted to PNG here. The same input gives the
same picture on every machine (the headless clock is virtual).

    python3 tools/make_screenshot.py BUILD_DIR    (after building pilefall)
"""

import os
import struct
import subprocess
import sys
import tempfile
import zlib

FRAME = 1500
# Sideways taps for each piece (negative: left), one piece every 130 frames or so.
MOVES = [-3, 3, -1, 1, -2, 2, 0, -3, 3, -1, 2]


def script():
    lines = ["1 key down DOWN", "1 mouse move 560 300"]
    frame = 12
    for moves in MOVES:
        for _ in range(abs(moves)):
            key = "LEFT" if moves < 0 else "RIGHT"
            lines += [f"{frame} key down {key}", f"{frame + 2} key up {key}"]
            frame += 4
        frame += 130 - 4 * abs(moves)
    lines.append(f"{FRAME + 5} key down ESCAPE")
    return "\n".join(lines) + "\n"


def bmp_to_png(bmp, png):
    d = open(bmp, "rb").read()
    w, h = struct.unpack_from("<ii", d, 18)
    row = (w * 3 + 3) // 4 * 4
    raw = b""
    for y in range(h):
        line = d[54 + (h - 1 - y) * row: 54 + (h - 1 - y) * row + 3 * w]
        raw += b"\0" + b"".join(line[i + 2:i + 3] + line[i + 1:i + 2] + line[i:i + 1] for i in range(0, 3 * w, 3))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(png, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    game = os.path.join(build, "src", "game", "pilefall")
    out = os.path.join(root, "docs", "screenshot.png")
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "input.txt"), "w") as f:
            f.write(script())
        bmp = os.path.join(work, "frame.bmp")
        env = dict(os.environ, OM_RUNTIME_DIR=os.path.join(work, "run"), SDL_AUDIODRIVER="dummy")
        subprocess.run([game, "--headless", "--no-sound", "--script", os.path.join(work, "input.txt"),
                        "--capture", f"{FRAME}:{bmp}"], check=True, cwd=work, env=env)
        bmp_to_png(bmp, out)
    print(out)


if __name__ == "__main__":
    main()
