// The device's nearest-neighbour stretch: its position tables against the
// division they stand for, and stretched blits on a 32-bit screen and within
// one surface, against the per-pixel rule (source position (x - left) × sw / dw).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ddraw/blit.h"
#include "display/display_fixture.h"

namespace {

TEST(StretchTable, EveryPositionIsTheExactQuotient) {
  struct Case {
    int64_t first;
    int32_t from, to, count;
  };
  // Enlarging, shrinking, equal, prime sizes, starts inside the range and near the 32-bit limits.
  const Case cases[] = {{0, 320, 640, 640},      {0, 640, 320, 320},        {17, 97, 150, 133},
                        {0, 7, 7, 7},            {3, 1, 1000, 997},         {5, 1000, 3, 3},
                        {29, 2147483647, 2147483646, 50}, {2147483000, 65537, 2147483647, 600},
                        {0, 1, 2147483647, 40},  {1, 999983, 1000003, 500}};
  for (const Case& c : cases) {
    std::vector<int32_t> got(static_cast<size_t>(c.count));
    plat::blit::StretchTable(c.first, c.from, c.to, got);
    for (int32_t i = 0; i < c.count; ++i)
      ASSERT_EQ(got[static_cast<size_t>(i)], static_cast<int32_t>((c.first + i) * c.from / c.to))
          << c.first << " " << c.from << "/" << c.to << " at " << i;
  }
}

class DeviceStretch : public displaytest::DisplayTest {
 protected:
  // A w × h object with distinct pixels, every fifth one 0 (the key).
  int32_t Picture(int32_t w, int32_t h) {
    const int32_t n = omDraw::CreateObject(w, h, 2);
    EXPECT_GT(n, 3);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        SetSurfacePixel(DrawObjectTable[n].surface, x, y, (x + y) % 5 == 0 ? 0 : 0x10203u * (x + 1) + 0x70001u * y);
    EXPECT_EQ(omDraw::SetObjectKey(n, 0), win::DD_OK);
    return n;
  }
};

TEST_F(DeviceStretch, ThirtyTwoBitPixelsLandWhereTheDivisionPutsThem) {
  Start(32);
  ASSERT_NE(ScreenState.CanStretch, 0);
  const int32_t n = Picture(23, 17);
  for (const bool keyed : {true, false}) {
    win::DDBLTFX fill;
    fill.dwFillColor = 0x00445566;
    ASSERT_EQ(ScreenState.BackBuffer->Blt(nullptr, nullptr, nullptr, win::DDBLT_COLORFILL | win::DDBLT_WAIT, &fill),
              win::DD_OK);
    // A part of the picture, 3 .. 21 × 2 .. 15, onto 61 × 29 at (100, 50): wider and taller by odd ratios.
    if (keyed) ASSERT_EQ(omDraw::DrawStretchedKeyed(100, 50, n, 3, 2, 21, 15, 61, 29), win::DD_OK);
    else omDraw::DrawStretched(100, 50, n, 3, 2, 21, 15, 61, 29);
    for (int32_t y = 48; y < 50 + 29 + 2; ++y)
      for (int32_t x = 98; x < 100 + 61 + 2; ++x) {
        const bool inside = x >= 100 && x < 161 && y >= 50 && y < 79;
        uint32_t want = 0x00445566;
        if (inside) {
          const uint32_t p = SurfacePixel(DrawObjectTable[n].surface, 3 + (x - 100) * 18 / 61, 2 + (y - 50) * 13 / 29);
          if (!keyed || p != 0) want = p;
        }
        ASSERT_EQ(BackPixel(x, y), want) << (keyed ? "keyed " : "") << x << "," << y;
      }
  }
}

TEST_F(DeviceStretch, WithinOneSurfaceEachPixelIsReadAfterTheWritesBeforeIt) {
  const int32_t n = Picture(40, 30);
  // The object's top-left 10 × 8 stretched over 30 × 24 of itself: rows and
  // columns read back what the stretch wrote earlier, as the per-pixel walk does.
  std::vector<uint32_t> model(40 * 30);
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 40; ++x) model[static_cast<size_t>(y) * 40 + x] = SurfacePixel(DrawObjectTable[n].surface, x, y);
  for (int32_t y = 0; y < 24; ++y)
    for (int32_t x = 0; x < 30; ++x) {
      const uint32_t v = model[static_cast<size_t>(y * 8 / 24) * 40 + x * 10 / 30];
      if (v != 0) model[static_cast<size_t>(y) * 40 + x] = v;
    }
  win::IDirectDrawSurface* s = DrawObjectTable[n].surface;
  const win::RECT to{0, 0, 30, 24}, from{0, 0, 10, 8};
  ASSERT_EQ(s->Blt(&to, s, &from, win::DDBLT_KEYSRC | win::DDBLT_WAIT, nullptr), win::DD_OK);
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 40; ++x)
      ASSERT_EQ(SurfacePixel(s, x, y), model[static_cast<size_t>(y) * 40 + x]) << x << "," << y;
}

}  // namespace
