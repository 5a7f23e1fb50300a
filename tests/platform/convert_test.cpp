// The conversion kernels against the layer's one-pixel reference (what GDI and
// a capture read), at every scale the present uses, with odd widths and padded
// pitches so vector heads and tails are exercised, and guard bytes around the
// destination so a write past the picture shows.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ddraw/convert.h"
#include "gdi/dc.h"

namespace {

using plat::convert::Dest32;
using plat::convert::Source;

struct FormatCase {
  Source source;
  plat::PixelFormat format;
};
const FormatCase Formats[] = {
    {Source::Rgb565, plat::Rgb565}, {Source::Rgb555, plat::Rgb555}, {Source::Xrgb8888, plat::Xrgb8888}};

// Builds the wanted pixel from the reference's 8-bit channels. With redLow set, the 32-bit pixel
// 0x123456 (red 12, green 34, blue 56) becomes 0x563412; otherwise the order stays as it is. The
// fill is ORed in, so it must keep to the top byte or it would alter a channel.
uint32_t Expected(const plat::PixelFormat& f, uint32_t pixel, Dest32 d) {
  uint8_t r, g, b;
  plat::PixelToRgb8(f, pixel, r, g, b);
  return d.fill | (d.redLow ? (uint32_t{b} << 16) | (uint32_t{g} << 8) | r : (uint32_t{r} << 16) | (uint32_t{g} << 8) | b);
}

// Deterministic pixels with distinct, mid-range channels.
uint32_t PixelAt(const plat::PixelFormat& f, uint32_t i) {
  // Unsigned arithmetic wraps here by design, so the same index gives the same pixel in each run.
  const uint32_t v = i * 2654435761u + 0x9E3779B9u;
  // The 32-bit pixels carry A5 in the unused top byte, so a kernel that lets that byte through
  // fails the comparison.
  return f.bits == 32 ? (v & 0xFFFFFF) | 0xA5000000u : (v >> 7) & 0xFFFF;
}

TEST(ConvertKernel, EverySixteenBitValueMatchesTheOnePixelReference) {
  for (const FormatCase& c : {Formats[0], Formats[1]}) {
    std::vector<uint16_t> all(65536);
    for (uint32_t v = 0; v < all.size(); ++v) all[v] = static_cast<uint16_t>(v);
    // The two destinations differ in both channel order and fill, so a kernel that ignores either
    // one cannot pass both.
    for (const Dest32 d : {Dest32{false, 0}, Dest32{true, 0xFF000000u}}) {
      std::vector<uint32_t> out(all.size());
      plat::convert::ConvertRow(c.source, reinterpret_cast<const uint8_t*>(all.data()), d, out.data(),
                                static_cast<int32_t>(all.size()));
      for (uint32_t v = 0; v < all.size(); ++v)
        ASSERT_EQ(out[v], Expected(c.format, v, d)) << "pixel " << std::hex << v << " format bits " << c.format.bits;
    }
  }
}

TEST(ConvertKernel, ThirtyTwoBitPixelsDropTheirTopByteAndTakeTheFill) {
  const uint32_t in[] = {0xA5123456u, 0x00FEDCBAu, 0xFF808080u};
  uint32_t out[3];
  plat::convert::ConvertRow(Source::Xrgb8888, reinterpret_cast<const uint8_t*>(in), {true, 0xFF000000u}, out, 3);
  EXPECT_EQ(out[0], 0xFF563412u);
  EXPECT_EQ(out[1], 0xFFBADCFEu);
  EXPECT_EQ(out[2], 0xFF808080u);
}

TEST(ConvertKernel, ScaledPictureFillsEachBlockAndNothingOutside) {
  constexpr uint32_t Guard = 0xDEADBEEFu;
  constexpr int32_t Widths[] = {1, 7, 37, 70};
  constexpr int32_t Scales[] = {1, 2, 3, 4, 5, 7};
  for (const FormatCase& c : Formats) {
    for (int32_t w : Widths) {
      const int32_t h = 5;
      const int32_t bytes = c.format.Bytes();
      // Width 70 at 16 bits gives 146 bytes a row, so every second row starts 2 bytes off a 4-byte
      // boundary.
      const int32_t pitch = (w + 3) * bytes;  // padded; 16-bit rows then start off 4-byte boundaries
      // The padding holds 0x77 bytes, so stepping by the width instead of the pitch picks up wrong
      // pixels from the second row on.
      std::vector<uint8_t> src(static_cast<size_t>(pitch) * h + 4, 0x77);
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
          const uint32_t v = PixelAt(c.format, static_cast<uint32_t>(y * w + x));
          std::memcpy(src.data() + y * pitch + x * bytes, &v, static_cast<size_t>(bytes));
        }
      for (int32_t s : Scales) {
        // Even scales put red in the low byte and odd ones blue; only scale 3 has a fill.
        const Dest32 d{s % 2 == 0, s == 3 ? 0xFF000000u : 0};
        // A border of 3 guard pixels on every side of the scaled picture.
        const int32_t outW = w * s + 6, outH = h * s + 6;
        std::vector<uint32_t> out(static_cast<size_t>(outW) * outH, Guard);
        // The origin lies 3 rows down and 3 pixels in, while the pitch passed on is that of the
        // whole bordered buffer.
        uint8_t* origin = reinterpret_cast<uint8_t*>(out.data() + 3 * outW + 3);
        plat::convert::ConvertScaled(c.source, {src.data(), pitch, w, h}, d, origin, int64_t{outW} * 4, s);
        for (int32_t y = 0; y < outH; ++y)
          for (int32_t x = 0; x < outW; ++x) {
            const int32_t px = x - 3, py = y - 3;
            const bool inside = px >= 0 && py >= 0 && px < w * s && py < h * s;
            uint32_t want = Guard;
            if (inside) {
              uint32_t v = 0;
              // Integer division maps a block back to its source pixel: at scale 3, columns 3 to 5
              // all read source column 1. Since v starts at 0, a 16-bit pixel leaves its upper
              // half clear.
              std::memcpy(&v, src.data() + (py / s) * pitch + (px / s) * bytes, static_cast<size_t>(bytes));
              want = Expected(c.format, v, d);
            }
            ASSERT_EQ(out[static_cast<size_t>(y) * outW + x], want)
                << "bits " << c.format.bits << " width " << w << " scale " << s << " at " << x << "," << y;
          }
      }
    }
  }
}

TEST(ConvertKernel, WidenKeepsValuesAndStopsAtTheCount) {
  for (int32_t n : {0, 1, 15, 16, 17, 63, 129}) {
    std::vector<uint16_t> in(static_cast<size_t>(n) + 1);
    // The values start at 0x8001, with the top bit set, so widening with sign extension would give
    // 0xFFFF8001 and fail. The extra element after the count is there to be read by a kernel that
    // runs too far, which would then overwrite the guard.
    for (int32_t i = 0; i <= n; ++i) in[static_cast<size_t>(i)] = static_cast<uint16_t>(0x8001 + i * 0x0101);
    std::vector<uint32_t> out(static_cast<size_t>(n) + 1, 0xDEADBEEFu);
    plat::convert::Widen16(reinterpret_cast<const uint8_t*>(in.data()), out.data(), n);
    for (int32_t i = 0; i < n; ++i) ASSERT_EQ(out[static_cast<size_t>(i)], in[static_cast<size_t>(i)]) << n;
    EXPECT_EQ(out[static_cast<size_t>(n)], 0xDEADBEEFu) << n;
  }
}

}  // namespace
