// The drawing kernels (blit rows, conversion and scaling) against plain
// one-pixel references, built on its own so it runs on any architecture the
// kernels are compiled for (scripts/ci-cross.sh runs it for aarch64 under
// qemu-user). Odd widths, both row-length paths and guard pixels around every
// destination. Exit status 1 on any failure.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ddraw/blit.h"
#include "ddraw/convert.h"

namespace {

// Runs the blit, conversion and widening kernels on repeatable pseudo-random pixels and compares
// whole buffers, padding included, with results worked out one pixel at a time. BlitRows and
// Conversion build their own buffers for each size and report through Expect, which counts passes
// and failures here and carries on after a failure. main runs through the sizes and turns the
// failure count into the exit status.
int Passed = 0, Failed = 0;

void Expect(bool ok, const char* what, int32_t a = 0, int32_t b = 0) {
  if (ok) {
    ++Passed;
  } else {
    ++Failed;
    std::printf("FAIL: %s (%d, %d)\n", what, a, b);
  }
}

// Unsigned arithmetic wraps, so an index gives the same value on every run and architecture, and a
// failure can be repeated.
uint32_t Mix(uint32_t i) { return i * 2654435761u + 0x9E3779B9u; }

// 5- and 6-bit channels with their top bits repeated below, as a display shows them.
uint32_t Expand(uint32_t v, int32_t bits) {
  uint32_t out = 0;
  for (int32_t filled = 0; filled < 8; filled += bits) out = (out << bits) | v;
  // The loop has gathered whole copies of the channel, 10 bits for a 5-bit one and 12 for a 6-bit
  // one; the shift keeps the top eight. For v = 16 and 5 bits, 16 << 5 | 16 = 528, and 528 >> 2 =
  // 132.
  return (out >> ((8 + bits - 1) / bits * bits - 8)) & 255;
}
uint32_t Reference(plat::convert::Source s, uint32_t p, plat::convert::Dest32 d) {
  uint32_t r, g, b;
  if (s == plat::convert::Source::Rgb565) {
    r = Expand(p >> 11 & 31, 5), g = Expand(p >> 5 & 63, 6), b = Expand(p & 31, 5);
  } else if (s == plat::convert::Source::Rgb555) {
    r = Expand(p >> 10 & 31, 5), g = Expand(p >> 5 & 31, 5), b = Expand(p & 31, 5);
  } else {
    r = p >> 16 & 255, g = p >> 8 & 255, b = p & 255;
  }
  // redLow swaps the places of red and blue while green stays put; `fill` is ORed in and so sets
  // the bits above the colour.
  return d.fill | (d.redLow ? b << 16 | g << 8 | r : r << 16 | g << 8 | b);
}

template <typename P>
void BlitRows(int32_t width) {
  constexpr int32_t H = 3, Pad = 4;
  // The pitch is in bytes and covers the padding on both sides: 17 pixels of 16 bits give (17 + 8)
  // * 2 = 50.
  const int32_t pitch = (width + 2 * Pad) * static_cast<int32_t>(sizeof(P));
  std::vector<P> src(static_cast<size_t>(width + 2 * Pad) * H), dst(src.size()), want(src.size());
  const P key = static_cast<P>(0x5A5A5A5Au);
  for (size_t i = 0; i < src.size(); ++i) {
    // About a third of the source pixels get the key colour, so that keyed rows mix skipped and
    // copied pixels.
    src[i] = Mix(static_cast<uint32_t>(i)) % 3 == 0 ? key : static_cast<P>(Mix(static_cast<uint32_t>(i) + 7));
    dst[i] = static_cast<P>(Mix(static_cast<uint32_t>(i) + 99));
  }
  plat::blit::Rows rows;
  rows.dest = reinterpret_cast<uint8_t*>(dst.data() + Pad);
  rows.source = reinterpret_cast<const uint8_t*>(src.data() + Pad);
  rows.destPitch = rows.sourcePitch = pitch;
  rows.width = width;
  rows.height = H;
  rows.bytesPerPixel = sizeof(P);
  const auto inside = [&](size_t i) {
    const int32_t x = static_cast<int32_t>(i % static_cast<size_t>(width + 2 * Pad)) - Pad;
    return x >= 0 && x < width;
  };

  // Starting from a copy of `dst` means that skipped pixels and the padding must keep their old
  // values. `dst` itself is never written by a kernel, so each check starts from the same
  // background.
  want = dst;
  for (size_t i = 0; i < src.size(); ++i)
    if (inside(i) && src[i] != key) want[i] = src[i];
  std::vector<P> keyed = dst;
  rows.dest = reinterpret_cast<uint8_t*>(keyed.data() + Pad);
  plat::blit::CopyKeyed(rows, key);
  Expect(keyed == want, sizeof(P) == 2 ? "keyed copy, 16-bit" : "keyed copy, 32-bit", width);

  want = dst;
  for (size_t i = 0; i < src.size(); ++i)
    if (inside(i)) want[i] = src[i];
  std::vector<P> copied = dst;
  rows.dest = reinterpret_cast<uint8_t*>(copied.data() + Pad);
  plat::blit::Copy(rows);
  Expect(copied == want, sizeof(P) == 2 ? "opaque copy, 16-bit" : "opaque copy, 32-bit", width);

  // For 16-bit pixels the first value must be cut to 0x5678, and 0x3434 has two equal bytes; as a
  // 32-bit pixel 0x3434 has not.
  for (const uint32_t value : {0x12345678u, 0u, 0x3434u}) {
    want = dst;
    for (size_t i = 0; i < src.size(); ++i)
      if (inside(i)) want[i] = static_cast<P>(value);
    std::vector<P> filled = dst;
    rows.dest = reinterpret_cast<uint8_t*>(filled.data() + Pad);
    plat::blit::Fill(rows, value);
    Expect(filled == want, sizeof(P) == 2 ? "fill, 16-bit" : "fill, 32-bit", width, static_cast<int32_t>(value));
  }
}

void Conversion(plat::convert::Source source, int32_t width, int32_t scale) {
  constexpr uint32_t Guard = 0xDEADBEEFu;
  const int32_t bytes = source == plat::convert::Source::Xrgb8888 ? 4 : 2, h = 3;
  // Three extra pixels per row make the pitch differ from the row's width, so a kernel that steps
  // by width reads the wrong pixels.
  const int32_t pitch = (width + 3) * bytes;
  std::vector<uint8_t> src(static_cast<size_t>(pitch) * h);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(Mix(static_cast<uint32_t>(i)) >> 11);
  // Scales 1 and 3 test red in the low byte, scale 2 the filled top byte, and 4 and 6 neither.
  const plat::convert::Dest32 d{scale % 2 == 1, scale == 2 ? 0xFF000000u : 0};
  const int32_t outW = width * scale + 2, outH = h * scale + 2;
  std::vector<uint32_t> out(static_cast<size_t>(outW) * outH, Guard);
  // The output starts one row and one pixel in, leaving a guard frame one pixel wide. For width 13
  // at scale 2 a row has 28 pixels, and the first one written is at index 29.
  plat::convert::ConvertScaled(source, {src.data(), pitch, width, h}, d,
                               reinterpret_cast<uint8_t*>(out.data() + outW + 1), int64_t{outW} * 4, scale);
  bool ok = true;
  for (int32_t y = 0; y < outH; ++y)
    for (int32_t x = 0; x < outW; ++x) {
      const int32_t px = x - 1, py = y - 1;
      uint32_t want = Guard;
      // The sign tests are needed because -1 / scale rounds to 0 for scales above 1, which would
      // take the guard frame for source pixel 0.
      if (px >= 0 && py >= 0 && px < width * scale && py < h * scale) {
        uint32_t p = 0;
        // Dividing by the scale repeats each source pixel as a block: at scale 3, columns 0 to 2
        // come from source column 0 and 3 to 5 from column 1.
        std::memcpy(&p, src.data() + (py / scale) * pitch + (px / scale) * bytes, static_cast<size_t>(bytes));
        want = Reference(source, p, d);
      }
      ok = ok && out[static_cast<size_t>(y) * outW + x] == want;
    }
  Expect(ok, "conversion and scaling", width, scale);
}

}  // namespace

int main() {
  // The widths include 63, 64 and 65, so that a row-length limit at 64 is tested on both sides.
  for (const int32_t w : {1, 17, 30, 63, 64, 65, 200}) {
    BlitRows<uint16_t>(w);
    BlitRows<uint32_t>(w);
  }
  for (const auto s : {plat::convert::Source::Rgb565, plat::convert::Source::Rgb555, plat::convert::Source::Xrgb8888})
    for (const int32_t w : {1, 13, 64, 101})
      for (const int32_t scale : {1, 2, 3, 4, 6}) Conversion(s, w, scale);
  std::vector<uint16_t> narrow(77);
  // One element more than the 77 converted serves as a guard against writing too far.
  std::vector<uint32_t> wide(78, 0xDEADBEEFu);
  for (size_t i = 0; i < narrow.size(); ++i) narrow[i] = static_cast<uint16_t>(Mix(static_cast<uint32_t>(i)));
  plat::convert::Widen16(reinterpret_cast<const uint8_t*>(narrow.data()), wide.data(), 77);
  bool same = wide[77] == 0xDEADBEEFu;
  // Widening must keep the 16-bit value as it is, with the upper half zero and no colour
  // conversion.
  for (size_t i = 0; i < narrow.size(); ++i) same = same && wide[i] == narrow[i];
  Expect(same, "widening 16-bit pixels");
  std::printf("kernel checks: %d of %d passed\n", Passed, Passed + Failed);
  return Failed == 0 ? 0 : 1;
}
