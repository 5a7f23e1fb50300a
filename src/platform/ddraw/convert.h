// Pixel conversion kernels: the one place where back-buffer pixels become the
// 8-bit channels a display or a capture file holds, and where the present's
// integer scaling happens. Long rows take a loop the compiler vectorises.
#pragma once
#include <cstdint>

namespace plat::convert {

// The back buffer's layouts.
enum class Source { Rgb565, Rgb555, Xrgb8888 };

// A 32-bit image with 8 bits a channel: red at bit 16 (XRGB) or at bit 0 (XBGR);
// `fill` is OR-ed into every pixel (the alpha byte of an ARGB window).
struct Dest32 {
  bool redLow = false;
  uint32_t fill = 0;
};

struct Image {
  const uint8_t* pixels = nullptr;
  int64_t pitch = 0;  // bytes from one row to the next
  int32_t width = 0, height = 0;
};

// Converts `width` pixels of one row; each channel's low bits are filled from
// its top ones (31 -> 255, 16 -> 132), as a display shows a 16-bit picture.
void ConvertRow(Source source, const uint8_t* from, Dest32 dest, uint32_t* to, int32_t width);

// The whole picture, every pixel `scale` × `scale` times, its top-left at
// `to`: each source row is converted once and its copies are whole-row copies.
void ConvertScaled(Source source, const Image& from, Dest32 dest, uint8_t* to, int64_t toPitch, int32_t scale);

// 16-bit raw pixels zero-extended to 32 bits (values unchanged).
void Widen16(const uint8_t* from, uint32_t* to, int32_t count);

}  // namespace plat::convert
