// The smoothed text box's 2:1 shrink with edge blending, over raw pixel rows,
// so that every pixel depth runs (and is tested) through the same code.
#pragma once
#include <cstddef>
#include <cstdint>

namespace textbox {

// Where the three components of a pixel lie, and their maximum.
struct ShrinkFormat {
  int32_t bytes = 2;  // 2, 3 or 4 per pixel
  uint32_t shift[3] = {11, 6, 0};
  uint32_t max = 31;
};
// 16 bits: 5-bit fields at the 5-bit shifts; 32 bits: 8-bit fields at the
// channel shifts; any other depth: the three bytes of a 24-bit pixel.
ShrinkFormat ShrinkFormatFor(int32_t bitsPerPixel);

// One surface's pixels.
struct PixelPlane {
  uint8_t* bytes = nullptr;
  std::ptrdiff_t pitch = 0;  // bytes from one row to the next
  int32_t width = 0, height = 0;
};

// Shrinks the source from (sx, sy) into the w × h block of `dest` at (dx, dy):
// each destination pixel averages the 3 × 3 source neighbourhood around
// (sx + 2i, sy + 2j) (without the column to the left when i = 0 and the row
// above when j = 0), blended with the background pixel where fewer than eight
// samples are set; pixels without samples are left as they are. The block is
// trimmed to the three planes, so nothing is read or written outside them.
void ShrinkRun(const ShrinkFormat& format, const PixelPlane& source, int32_t sx, int32_t sy, const PixelPlane& dest,
               const PixelPlane& background, int32_t dx, int32_t dy, int32_t w, int32_t h);

}  // namespace textbox
