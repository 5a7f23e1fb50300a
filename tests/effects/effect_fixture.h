// A headless 16-bit screen with helpers to build small source objects, paint
// the back buffer and read it back, for the per-pixel effects' tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "display/display_fixture.h"

namespace effecttest {

// Native 5-6-5 and 5-5-5 pixels from channel values in the channel's own width.
constexpr uint16_t P565(uint32_t r, uint32_t g, uint32_t b) { return static_cast<uint16_t>(r << 11 | g << 5 | b); }
constexpr uint16_t P555(uint32_t r, uint32_t g, uint32_t b) { return static_cast<uint16_t>(r << 10 | g << 5 | b); }

class EffectTest : public displaytest::DisplayTest {
 protected:
  // A w × h object with the given pixels, row by row.
  int32_t Object(int32_t w, int32_t h, const std::vector<uint16_t>& pixels) {
    const int32_t n = omDraw::CreateObject(w, h, 2);
    EXPECT_GT(n, 3);
    if (n <= 3) return n;
    win::IDirectDrawSurface* s = DrawObjectTable[n].surface;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) SetSurfacePixel(s, x, y, pixels[static_cast<size_t>(y) * w + x]);
    return n;
  }
  // The back buffer filled with one value, then the given pixels laid in at (x, y).
  void Back(uint16_t fill, int32_t x = 0, int32_t y = 0, int32_t w = 0, const std::vector<uint16_t>& pixels = {}) {
    omDraw::FillRect(0, 0, 640, 480, fill);
    for (size_t i = 0; i < pixels.size(); ++i)
      SetSurfacePixel(ScreenState.BackBuffer, x + static_cast<int32_t>(i % w), y + static_cast<int32_t>(i / w),
                      pixels[i]);
  }
  // w × h back-buffer pixels at (x, y), row by row.
  std::vector<uint16_t> BackRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    std::vector<uint16_t> out;
    win::DDSURFACEDESC d;
    win::IDirectDrawSurface* s = ScreenState.BackBuffer;
    if (s->Lock(nullptr, &d, win::DDLOCK_WAIT, nullptr) != win::DD_OK) return out;
    for (int32_t j = 0; j < h; ++j)
      for (int32_t i = 0; i < w; ++i) {
        const auto* row = static_cast<const uint8_t*>(d.lpSurface) + static_cast<std::ptrdiff_t>(y + j) * d.lPitch;
        uint16_t v;
        std::memcpy(&v, row + 2 * (x + i), 2);
        out.push_back(v);
      }
    s->Unlock(d.lpSurface);
    return out;
  }
  // One source pixel s drawn over a screen of d at (10, 20): the pixel afterwards.
  template <typename Draw>
  uint16_t OnePixel(uint16_t s, uint16_t d, Draw draw) {
    const int32_t n = Object(1, 1, {s});
    omDraw::FillRect(0, 0, 640, 480, d);
    EXPECT_EQ(draw(n), 1);
    return static_cast<uint16_t>(BackPixel(10, 20));
  }
  // How many back-buffer pixels differ from `fill` outside the w × h rectangle at (x, y).
  int32_t ChangedOutside(uint16_t fill, int32_t x, int32_t y, int32_t w, int32_t h) {
    const std::vector<uint16_t> all = BackRect(0, 0, 640, 480);
    int32_t n = 0;
    for (int32_t j = 0; j < 480; ++j)
      for (int32_t i = 0; i < 640; ++i)
        if (!(i >= x && i < x + w && j >= y && j < y + h) && all[static_cast<size_t>(j) * 640 + i] != fill) ++n;
    return n;
  }
};

}  // namespace effecttest
