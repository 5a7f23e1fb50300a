#!/usr/bin/env python3
"""Writes src/platform/kernel/cp932_table.h: the CP932 code page as tables, from
Python's cp932 codec, so every target converts the same way without iconv.

  tools/make_cp932_table.py [OUT]

Decoding: every double-byte code the codec knows; of the single bytes, ASCII and
the half-width katakana (0x80, 0xA0 and 0xFD..0xFF are not characters).
Encoding: the codec's choice, except that a character with a code among the IBM
extensions (0xFA..0xFC) is written with that code rather than its NEC-selected
copy (0xED, 0xEE), as Windows does; and the JIS forms of nine characters that other
encoders write (the yen sign, the overline, the wave dash...) map to their codes.
"""
import sys

LEADS = list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD))
TRAIL_FIRST, TRAIL_COUNT = 0x40, 0xFD - 0x40
JIS_FORMS = {0x00A2: 0x8191, 0x00A3: 0x8192, 0x00A5: 0x5C, 0x00AC: 0x81CA, 0x2014: 0x815C,
             0x2016: 0x8161, 0x203E: 0x7E, 0x2212: 0x817C, 0x301C: 0x8160}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else 'src/platform/kernel/cp932_table.h'
    double = []
    codes = {}  # character -> every code that decodes to it
    for lead in LEADS:
        row = []
        for trail in range(TRAIL_FIRST, TRAIL_FIRST + TRAIL_COUNT):
            try:
                ch = bytes([lead, trail]).decode('cp932')
            except UnicodeDecodeError:
                row.append(0)
                continue
            row.append(ord(ch))
            codes.setdefault(ord(ch), []).append((lead << 8) | trail)
        double.append(row)
    encode = {}
    for cp, found in codes.items():
        chosen = int.from_bytes(chr(cp).encode('cp932'), 'big')
        if chosen >> 8 in (0xED, 0xEE):
            ibm = [c for c in found if c >> 8 >= 0xFA]
            if ibm:
                chosen = ibm[0]
        encode[cp] = chosen
    for cp, code in JIS_FORMS.items():
        encode.setdefault(cp, code)
    pairs = sorted((cp, code) for cp, code in encode.items() if cp >= 0x80 and not 0xFF61 <= cp <= 0xFF9F)
    with open(out, 'w', encoding='utf-8') as f:
        f.write('// Made by tools/make_cp932_table.py from Python\'s cp932 codec; do not edit.\n')
        f.write('#pragma once\n#include <cstdint>\n\nnamespace plat::cp932 {\n\n')
        f.write('inline constexpr uint8_t TrailFirst = 0x%02X;\ninline constexpr int TrailCount = %d;\n' % (TRAIL_FIRST, TRAIL_COUNT))
        f.write('// The row of a lead byte (0x81..0x9F, then 0xE0..0xFC); 0: no character.\n')
        f.write('inline constexpr uint16_t Double[%d][%d] = {\n' % (len(LEADS), TRAIL_COUNT))
        for row in double:
            f.write('  {' + ','.join('0x%X' % v if v else '0' for v in row) + '},\n')
        f.write('};\n\n// (character << 16) | code, by character: the characters above ASCII but the half-width katakana.\n')
        f.write('inline constexpr uint32_t Encode[%d] = {\n' % len(pairs))
        for i in range(0, len(pairs), 8):
            f.write('  ' + ','.join('0x%08X' % ((cp << 16) | code) for cp, code in pairs[i:i + 8]) + ',\n')
        f.write('};\n\n}  // namespace plat::cp932\n')


if __name__ == '__main__':
    main()
