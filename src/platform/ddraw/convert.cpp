#include "ddraw/convert.h"

#include <cstring>
#include <type_traits>

#include "plat/vector_clones.h"

namespace plat::convert {
namespace {

template <Source S>
using SourcePixel = std::conditional_t<S == Source::Xrgb8888, uint32_t, uint16_t>;

// The top bits of a 16-bit lane times k: one vector multiply (pmulhuw).
[[gnu::always_inline]] inline uint16_t MulHigh(uint16_t a, uint16_t k) {
  return static_cast<uint16_t>((static_cast<uint32_t>(a) * k) >> 16);
}

// Every step has a vector form. A channel's top bits are repeated below it
// (5 bits abcde -> abcdeabc, 6 bits abcdef -> abcdefab): with the channel at the
// top of a 16-bit lane that is one multiply-high, c * 0x21 >> 2 for 5 bits and
// c * 0x41 >> 4 for 6, the multiplier shifted to undo the channel's position.
// The 16-bit formats are worked in 16-bit lanes (twice as many a vector) and
// widened last.
template <Source S, bool RedLow>
[[gnu::always_inline]] inline uint32_t Pixel(uint32_t pixel, uint32_t fill) {
  if constexpr (S == Source::Xrgb8888) {
    const uint32_t r = (pixel >> 16) & 255, g = (pixel >> 8) & 255, b = pixel & 255;
    return fill | (RedLow ? (b << 16) | (g << 8) | r : (r << 16) | (g << 8) | b);
  } else {
    const uint16_t v = static_cast<uint16_t>(pixel);
    uint16_t r, g;
    if constexpr (S == Source::Rgb565) {
      r = MulHigh(v & 0xF800, 0x0108);  // red at bit 11
      g = MulHigh(v & 0x07E0, 0x2080);  // six bits of green at bit 5
    } else {
      r = MulHigh(v & 0x7C00, 0x0210);  // red at bit 10
      g = MulHigh(v & 0x03E0, 0x4200);  // five bits of green at bit 5
    }
    const uint16_t b = MulHigh(static_cast<uint16_t>(v << 11), 0x0108);  // blue moved to the top
    const uint16_t high = RedLow ? b : r;
    const uint16_t low = static_cast<uint16_t>((g << 8) | (RedLow ? r : b));
    return fill | (static_cast<uint32_t>(high) << 16) | low;
  }
}

// Scale is a constant for the common factors (the inner copies then become
// vector interleaves); 0 means "take `scale`".
template <Source S, bool RedLow, int32_t Scale>
[[gnu::always_inline]] inline void Row(const uint8_t* from, uint32_t* __restrict to, int32_t width, int32_t scale,
                                       uint32_t fill) {
  const auto* s = reinterpret_cast<const SourcePixel<S>*>(from);
  if constexpr (Scale > 0) {
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t p = Pixel<S, RedLow>(s[x], fill);
      for (int32_t k = 0; k < Scale; ++k) to[x * Scale + k] = p;
    }
  } else {
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t p = Pixel<S, RedLow>(s[x], fill);
      uint32_t* d = to + static_cast<int64_t>(x) * scale;
      for (int32_t k = 0; k < scale; ++k) d[k] = p;
    }
  }
}

template <Source S, bool RedLow>
[[gnu::always_inline]] inline void FrameOrder(const Image& f, uint32_t fill, uint8_t* to, int64_t toPitch,
                                              int32_t scale) {
  const size_t rowBytes = static_cast<size_t>(f.width) * static_cast<size_t>(scale) * 4;
  for (int32_t y = 0; y < f.height; ++y) {
    const uint8_t* src = f.pixels + static_cast<int64_t>(y) * f.pitch;
    uint8_t* first = to + static_cast<int64_t>(y) * scale * toPitch;
    auto* d = reinterpret_cast<uint32_t*>(first);
    switch (scale) {
      case 1: Row<S, RedLow, 1>(src, d, f.width, 1, fill); break;
      case 2: Row<S, RedLow, 2>(src, d, f.width, 2, fill); break;
      case 3: Row<S, RedLow, 3>(src, d, f.width, 3, fill); break;
      case 4: Row<S, RedLow, 4>(src, d, f.width, 4, fill); break;
      default: Row<S, RedLow, 0>(src, d, f.width, scale, fill); break;
    }
    for (int32_t k = 1; k < scale; ++k) std::memcpy(first + k * toPitch, first, rowBytes);
  }
}

template <Source S>
[[gnu::always_inline]] inline void Frame(const Image& f, Dest32 dest, uint8_t* to, int64_t toPitch, int32_t scale) {
  if (dest.redLow) FrameOrder<S, true>(f, dest.fill, to, toPitch, scale);
  else FrameOrder<S, false>(f, dest.fill, to, toPitch, scale);
}

OM_WIDE_CLONES void Frame565(const Image& f, Dest32 d, uint8_t* to, int64_t p, int32_t s) {
  Frame<Source::Rgb565>(f, d, to, p, s);
}
OM_WIDE_CLONES void Frame555(const Image& f, Dest32 d, uint8_t* to, int64_t p, int32_t s) {
  Frame<Source::Rgb555>(f, d, to, p, s);
}
OM_WIDE_CLONES void Frame8888(const Image& f, Dest32 d, uint8_t* to, int64_t p, int32_t s) {
  Frame<Source::Xrgb8888>(f, d, to, p, s);
}

OM_WIDE_CLONES void WidenRow(const uint16_t* __restrict from, uint32_t* __restrict to, int32_t count) {
  for (int32_t i = 0; i < count; ++i) to[i] = from[i];
}

}  // namespace

void ConvertRow(Source source, const uint8_t* from, Dest32 dest, uint32_t* to, int32_t width) {
  const Image row{from, 0, width, 1};
  ConvertScaled(source, row, dest, reinterpret_cast<uint8_t*>(to), 0, 1);
}

void ConvertScaled(Source source, const Image& from, Dest32 dest, uint8_t* to, int64_t toPitch, int32_t scale) {
  if (!from.pixels || !to || from.width <= 0 || from.height <= 0 || scale <= 0) return;
  switch (source) {
    case Source::Rgb565: Frame565(from, dest, to, toPitch, scale); break;
    case Source::Rgb555: Frame555(from, dest, to, toPitch, scale); break;
    case Source::Xrgb8888: Frame8888(from, dest, to, toPitch, scale); break;
  }
}

void Widen16(const uint8_t* from, uint32_t* to, int32_t count) {
  if (count > 0) WidenRow(reinterpret_cast<const uint16_t*>(from), to, count);
}

}  // namespace plat::convert
