/*
 * Loads a whole BMP into memory, checks its header and converts the stored rows to RGB pixels, so
 * tests can compare pictures exactly or within a tolerance. A failed check returns the empty
 * Picture, so callers ask Valid() before At().
 */
#include "support/bmp_file.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace testgame {

namespace {
uint32_t U32(const std::vector<uint8_t>& d, size_t o) {
  return d[o] | (d[o + 1] << 8) | (d[o + 2] << 16) | (static_cast<uint32_t>(d[o + 3]) << 24);
}
}  // namespace

Picture ReadBmp24(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<uint8_t> d((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  Picture p;
  if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') return p;
  const uint32_t offset = U32(d, 10);
  const int32_t w = static_cast<int32_t>(U32(d, 18)), h = static_cast<int32_t>(U32(d, 22));
  const uint16_t bits = static_cast<uint16_t>(d[28] | (d[29] << 8));
  if (bits != 24 || U32(d, 30) != 0 || w <= 0 || h == 0) return p;
  const int32_t rows = std::abs(h);
  // Stored rows are padded to a multiple of four bytes: for w = 5, 15 + 3 = 18 is masked down to
  // 16.
  const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
  if (offset + stride * rows > d.size()) return p;
  p.width = w;
  p.height = rows;
  p.pixels.resize(static_cast<size_t>(w) * rows);
  for (int32_t y = 0; y < rows; ++y) {
    // A positive height means the bottom row is stored first: with 4 rows, y = 0 reads stored row
    // 3.
    const size_t row = offset + stride * static_cast<size_t>(h > 0 ? rows - 1 - y : y);
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* px = &d[row + static_cast<size_t>(x) * 3];
      p.pixels[static_cast<size_t>(y) * w + x] = {px[2], px[1], px[0]};
    }
  }
  return p;
}

bool Near(Rgb a, Rgb b, int32_t t) {
  return std::abs(a.r - b.r) <= t && std::abs(a.g - b.g) <= t && std::abs(a.b - b.b) <= t;
}

}  // namespace testgame
