#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "display/display_fixture.h"
#include "effects/surface_pixels.h"

using displaytest::DisplayTest;
using effecttest::Back;
using effecttest::Coded;
using effecttest::FillBack;
using effecttest::MakeObject;

namespace {

constexpr uint16_t Marker = 0x1234;

class WarpTest : public DisplayTest {};

TEST_F(WarpTest, RippleWithoutAWaveCopiesEveryStepthPixelRawUpToTheEdgeRow) {
  // 8 × 7 with black pixels: step 3 samples rows and columns 0, 3, 6.
  auto black = [](int32_t x, int32_t y) { return (x == 3 && y == 6) || (x == 6 && y == 0) || (x == 1 && y == 1); };
  const int32_t obj = MakeObject(8, 7, [&](int32_t x, int32_t y) { return black(x, y) ? uint16_t{0} : Coded(x, y); });
  FillBack(Marker);
  ASSERT_EQ(omDraw::RippleBlt(40, 30, 0, 5, 3, 1.0f, 0.0f, obj, 0, 0, 8, 7), 1);
  auto back = Back();
  for (int32_t r = 0; r < 7; ++r)
    for (int32_t c = 0; c < 8; ++c) {
      const bool sampled = r % 3 == 0 && c % 3 == 0;
      const uint16_t source = black(c, r) ? 0 : Coded(c, r);
      EXPECT_EQ(back(40 + c, 30 + r), sampled ? source : Marker) << c << "," << r;
    }
  // Skew 1 shifts each row right by its row number.
  FillBack(Marker);
  ASSERT_EQ(omDraw::RippleBlt(40, 30, 0, 5, 1, 1.0f, 1.0f, obj, 0, 0, 8, 7), 1);
  back = Back();
  EXPECT_EQ(back(40 + 1 + 6, 30 + 6), Coded(1, 6));
  EXPECT_EQ(back(40 + 7 + 5, 30 + 5), Coded(7, 5));
  EXPECT_EQ(back(40, 36), Marker);
}

TEST_F(WarpTest, RippleMovesSamplesByTheDampedWave) {
  // 8 × 8, amplitude 10, frequency 2, step 4: samples (0, 0), (4, 0), (0, 4), (4, 4).
  // (4, 4) is the centre: E = 1, C = 1, R = 4 + 10. (0, 4): E = exp(-1),
  // C = cos(2), R = 8.23. (4, 0): E = e, R = -0.66, truncated toward zero.
  const int32_t obj = MakeObject(8, 8, Coded);
  FillBack(Marker);
  ASSERT_EQ(omDraw::RippleBlt(30, 20, 10, 2, 4, 1.0f, 0.0f, obj, 0, 0, 8, 8), 1);
  auto back = Back();
  EXPECT_EQ(back(34, 34), Coded(4, 4));
  EXPECT_EQ(back(30, 28), Coded(0, 4));
  EXPECT_EQ(back(34, 20), Coded(4, 0));
  EXPECT_EQ(back(30, 20), Coded(0, 0));
  EXPECT_EQ(back(34, 19), Marker);
  int32_t written = 0;
  for (uint16_t p : back.pixels) written += p != Marker;
  EXPECT_EQ(written, 4);
  // Scale 2 and skew 0.5: X = trunc((c + r / 2) × 2), Y = trunc(R × 2).
  FillBack(Marker);
  ASSERT_EQ(omDraw::RippleBlt(30, 20, 10, 2, 4, 2.0f, 0.5f, obj, 0, 0, 8, 8), 1);
  back = Back();
  EXPECT_EQ(back(30 + 12, 20 + 28), Coded(4, 4));
  EXPECT_EQ(back(30 + 4, 20 + 16), Coded(0, 4));
  EXPECT_EQ(back(30 + 8, 20 - 1), Coded(4, 0));
  // A sample that lands outside the clip rectangle is not written.
  FillBack(Marker);
  omDraw::SetClipRect(0, 20, 640, 34);
  ASSERT_EQ(omDraw::RippleBlt(30, 20, 10, 2, 4, 1.0f, 0.0f, obj, 0, 0, 8, 8), 1);
  back = Back();
  EXPECT_EQ(back(34, 34), Marker);
  EXPECT_EQ(back(30, 28), Coded(0, 4));
}

// Under a left or top clip the ripple's -1 .. 1 coordinates use the sizes
// measured from the clipped corner (sx2 - sx1, sy2 - sy1 with sx1, sy1 moved
// by the clip), and the samples land relative to the clipped position; the
// right and bottom clip change neither. The rule written out in 32-bit floats.
TEST_F(WarpTest, RippleUnderAClipMeasuresFromTheClippedCorner) {
  constexpr int32_t OW = 20, OH = 16;
  const int32_t obj = MakeObject(OW, OH, Coded);
  struct Clip {
    int32_t l, t, r, b;
  };
  const int32_t x = 100, y = 80, amplitude = 6, frequency = 3;
  const float scale = 1.25f, skew = 0.25f;
  for (const Clip k : {Clip{0, 0, 640, 480}, Clip{106, 0, 640, 480}, Clip{0, 85, 640, 480}, Clip{103, 87, 640, 480},
                       Clip{0, 0, 113, 91}}) {
    SCOPED_TRACE(testing::Message() << k.l << "," << k.t << "," << k.r << "," << k.b);
    std::vector<uint16_t> want(640 * 480, Marker);
    // The frame's clip of (x, y, OW, OH).
    const int32_t cx = std::max(x, k.l), cy = std::max(y, k.t);
    const int32_t sx = cx - x, sy = cy - y;
    const int32_t w = std::min(x + OW, k.r) - cx, h = std::min(y + OH, k.b) - cy;
    const double SW = OW - sx, SH = OH - sy;
    for (int32_t r = 0; r < h; ++r)
      for (int32_t c = 0; c < w; ++c) {
        const float ny = static_cast<float>(r * (2.0 / SH) - 1.0), nx = static_cast<float>(c * (2.0 / SW) - 1.0);
        const float E = std::exp(ny * ny - nx * nx);
        const float C = std::cos(std::sqrt(nx * nx + ny * ny) * static_cast<float>(frequency));
        const float R = static_cast<float>(r) + (C * E + 1) * static_cast<float>(amplitude) / 2;
        const int32_t X = cx + static_cast<int32_t>((static_cast<float>(c) + static_cast<float>(r) * skew) * scale);
        const int32_t Y = cy + static_cast<int32_t>(R * scale);
        if (X >= k.l && X < k.r && Y >= k.t && Y < k.b) want[static_cast<size_t>(Y) * 640 + X] = Coded(sx + c, sy + r);
      }
    FillBack(Marker);
    omDraw::SetClipRect(k.l, k.t, k.r, k.b);
    ASSERT_EQ(omDraw::RippleBlt(x, y, amplitude, frequency, 1, scale, skew, obj, 0, 0, OW, OH), 1);
    omDraw::SetClipRect(0, 0, 640, 480);
    const auto back = Back();
    size_t wrong = 0;
    for (size_t i = 0; i < want.size(); ++i) wrong += back.pixels[i] != want[i];
    EXPECT_EQ(wrong, 0u);
  }
}

TEST_F(WarpTest, RippleStepsBelowOneAndWavesBeyondTheScreenAreSafe) {
  const int32_t obj = MakeObject(8, 8, Coded);
  FillBack(Marker);
  const auto before = Back();
  const int32_t locks = plat::test::LockCount(true);
  EXPECT_EQ(omDraw::RippleBlt(0, 0, 10, 2, 0, 1.0f, 0.0f, obj, 0, 0, 8, 8), 1);
  EXPECT_EQ(omDraw::RippleBlt(0, 0, 10, 2, -3, 1.0f, 0.0f, obj, 0, 0, 8, 8), 1);
  EXPECT_EQ(plat::test::LockCount(true), locks);
  EXPECT_EQ(Back(), before);
  // A clip rectangle beyond the back buffer, huge scales and amplitudes, a huge step.
  omDraw::SetClipRect(-5000, -5000, 5000, 5000);
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(omDraw::RippleBlt(0, 0, 2000000000, 2, 1, 1000.0f, 3.0f, obj, 0, 0, 8, 8), 1);
  EXPECT_EQ(omDraw::RippleBlt(630, 470, 10, 2, 1, inf, -inf, obj, 0, 0, 8, 8), 1);
  EXPECT_EQ(omDraw::RippleBlt(0, 0, 10, 2, INT32_MAX, 1.0f, 0.0f, obj, 0, 0, 8, 8), 1);
  EXPECT_EQ(Back()(0, 0), Coded(0, 0)) << "the huge step still samples its first pixel";
  plat::test::FailDisplayCall(plat::test::DisplayCall::Lock, 1);
  EXPECT_EQ(omDraw::RippleBlt(0, 0, 10, 2, 1, 1.0f, 0.0f, obj, 0, 0, 8, 8), 0);
}

TEST_F(WarpTest, StretchRightAndLeftHoldTheEdgeColumn) {
  // 8 × 4; the edge column 7 is black in row 2.
  const int32_t obj = MakeObject(8, 4, [](int32_t x, int32_t y) { return x == 7 && y == 2 ? uint16_t{0} : Coded(x, y); });
  FillBack(Marker);
  ASSERT_EQ(omDraw::StretchEdge(0, 10, 0, 7, obj, 0, 0, 3, 4), 1);  // sx2 becomes 640
  auto back = Back();
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 7; ++x) ASSERT_EQ(back(x, 10 + y), Coded(x, y));
    for (int32_t x = 7; x < 640; ++x) ASSERT_EQ(back(x, 10 + y), y == 2 ? Marker : Coded(7, y)) << x << "," << y;
  }
  // sx1 = 10 spans 640 - 20 columns whatever sx2 is; the edge's low 16 bits count.
  const int32_t wide = MakeObject(20, 4, Coded);
  FillBack(Marker);
  ASSERT_EQ(omDraw::StretchEdge(0, 50, 0, 0x10005, wide, 10, 0, 12, 4), 1);
  back = Back();
  EXPECT_EQ(back(5, 51), Coded(15, 1));
  EXPECT_EQ(back(6, 51), Coded(15, 1));
  EXPECT_EQ(back(619, 53), Coded(15, 3));
  EXPECT_EQ(back(620, 53), Marker);
  EXPECT_EQ(back(4, 50), Coded(14, 0));

  // Mode 1 at x = 100: columns up to the edge show it (keyed), then the screen
  // columns 0..99 of each row take it unconditionally, left of the clip too.
  const int32_t left = MakeObject(8, 4, [](int32_t x, int32_t y) { return x == 3 && y == 1 ? uint16_t{0} : Coded(x, y); });
  FillBack(Marker);
  omDraw::SetClipRect(50, 0, 640, 480);
  ASSERT_EQ(omDraw::StretchEdge(100, 10, 1, 3, left, 0, 0, 8, 4), 1);
  back = Back();
  EXPECT_EQ(back(100, 10), Coded(3, 0));
  EXPECT_EQ(back(103, 10), Coded(3, 0));
  EXPECT_EQ(back(104, 10), Coded(4, 0));
  EXPECT_EQ(back(107, 13), Coded(7, 3));
  EXPECT_EQ(back(101, 11), Marker) << "the held pixel is black in row 1";
  for (int32_t x : {0, 49, 99}) {
    EXPECT_EQ(back(x, 10), Coded(3, 0));
    EXPECT_EQ(back(x, 11), 0) << "the fill copies black as well";
  }
  EXPECT_EQ(back(0, 9), Marker);
  EXPECT_EQ(back(0, 14), Marker);
}

TEST_F(WarpTest, StretchDownAndUpHoldTheEdgeRow) {
  const int32_t obj = MakeObject(8, 4, [](int32_t x, int32_t y) { return x == 5 && y == 1 ? uint16_t{0} : Coded(x, y); });
  FillBack(Marker);
  ASSERT_EQ(omDraw::StretchEdge(200, 0, 2, 2, obj, 0, 0, 8, 99), 1);  // sy2 becomes 480
  auto back = Back();
  EXPECT_EQ(back(201, 2), Coded(1, 2));
  EXPECT_EQ(back(201, 3), Coded(1, 2));
  EXPECT_EQ(back(207, 479), Coded(7, 2));
  EXPECT_EQ(back(205, 1), Marker);

  FillBack(Marker);
  ASSERT_EQ(omDraw::StretchEdge(300, 40, 3, 1, obj, 0, 0, 8, 4), 1);
  back = Back();
  EXPECT_EQ(back(302, 40), Coded(2, 1));
  EXPECT_EQ(back(302, 41), Coded(2, 1));
  EXPECT_EQ(back(302, 42), Coded(2, 2));
  EXPECT_EQ(back(305, 40), Marker);
  // Screen rows 0..39 across the drawn columns, value 0 included.
  EXPECT_EQ(back(300, 0), Coded(0, 1));
  EXPECT_EQ(back(307, 39), Coded(7, 1));
  EXPECT_EQ(back(305, 20), 0);
  EXPECT_EQ(back(299, 20), Marker);
  EXPECT_EQ(back(308, 20), Marker);
}

TEST_F(WarpTest, StretchEdgesBeyondTheObjectAndUnknownModesDrawNothing) {
  const int32_t obj = MakeObject(8, 4, Coded);
  FillBack(Marker);
  const auto before = Back();
  EXPECT_EQ(omDraw::StretchEdge(100, 10, 1, 8, obj, 0, 0, 8, 4), 1);
  EXPECT_EQ(omDraw::StretchEdge(100, 10, 0, 8, obj, 0, 0, 8, 4), 1);
  EXPECT_EQ(omDraw::StretchEdge(100, 10, 3, 4, obj, 0, 0, 8, 4), 1);
  EXPECT_EQ(omDraw::StretchEdge(100, 10, 2, 4, obj, 0, 0, 8, 4), 1);
  EXPECT_EQ(Back(), before);
  const int32_t locks = plat::test::LockCount(true);
  EXPECT_EQ(omDraw::StretchEdge(100, 10, 4, 2, obj, 0, 0, 8, 4), 1);
  EXPECT_EQ(plat::test::LockCount(true), locks + 2) << "an unknown mode locks both and draws nothing";
  EXPECT_EQ(Back(), before);
  // The last column and row themselves are edges that work.
  EXPECT_EQ(omDraw::StretchEdge(100, 10, 1, 7, obj, 0, 0, 8, 4), 1);
  EXPECT_EQ(Back()(0, 12), Coded(7, 2));
}

TEST_F(WarpTest, DisplaceByRedPullsTheBackgroundUpInsideTheRectangle) {
  FillBack([](int32_t x, int32_t y) { return static_cast<uint16_t>(0x1000 | (y << 2) | (x & 3)); });
  auto bg = [](int32_t x, int32_t y) { return static_cast<uint16_t>(0x1000 | (y << 2) | (x & 3)); };
  const int32_t red = MakeObject(4, 40, [](int32_t, int32_t) { return uint16_t{0xF800}; });
  ASSERT_EQ(omDraw::DisplaceByRed(10, 5, 1.0f, red, 0, 0, 4, 40), 1);
  auto back = Back();
  // Red 31, strength 1: up by 31 rows, except the bottom 31 rows of the rectangle.
  EXPECT_EQ(back(10, 5), bg(10, 36));
  EXPECT_EQ(back(13, 5 + 8), bg(13, 5 + 39));
  EXPECT_EQ(back(13, 5 + 9), bg(13, 5 + 9));
  EXPECT_EQ(back(10, 4), bg(10, 4));

  // Strength 0.5: level trunc(15.5) = 15. Reds 20, 15, 16, a transparent pixel, a red of 0.
  FillBack(bg);
  const uint16_t column[5] = {20 << 11, 15 << 11, 16 << 11, 0, 0x001F};
  const int32_t mixed = MakeObject(5, 10, [&](int32_t x, int32_t) { return column[x]; });
  ASSERT_EQ(omDraw::DisplaceByRed(100, 50, 0.5f, mixed, 0, 0, 5, 10), 1);
  back = Back();
  EXPECT_EQ(back(100, 50), bg(100, 55));
  EXPECT_EQ(back(101, 50), bg(101, 50));
  EXPECT_EQ(back(102, 50), bg(102, 51));
  EXPECT_EQ(back(103, 50), bg(103, 50));
  EXPECT_EQ(back(104, 50), bg(104, 50));
  EXPECT_EQ(back(100, 54), bg(100, 59)) << "row 4 reaches the last row";
  EXPECT_EQ(back(100, 55), bg(100, 55)) << "row 5 would reach below the rectangle";

  // The clipped height bounds the shift: with the bottom at 20 rows no shift of 31 fits.
  FillBack(bg);
  omDraw::SetClipRect(0, 0, 640, 25);
  ASSERT_EQ(omDraw::DisplaceByRed(10, 5, 1.0f, red, 0, 0, 4, 40), 1);
  EXPECT_EQ(Back()(10, 5), bg(10, 5));
  omDraw::SetClipRect(0, 0, 640, 480);

  // Strengths whose level leaves the 32-bit range, or NaN, move nothing.
  const auto before = Back();
  for (float s : {1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN()})
    EXPECT_EQ(omDraw::DisplaceByRed(10, 5, s, red, 0, 0, 4, 40), 1);
  EXPECT_EQ(Back(), before);
}

TEST_F(WarpTest, DisplaceByRedReadsRedThroughThePixelSplitOnA555Display) {
  Start(15);
  auto bg = [](int32_t x, int32_t y) { return static_cast<uint16_t>(0x1000 | (y << 2) | (x & 3)); };
  FillBack(bg);
  // Red 31 at bits 10..14; with bit 15 set the pixel is no 5-5-5 pixel and its split is 0 (no shift).
  const uint16_t column[9] = {0x7C00, 0xFC00, 0x7C00, 0x7C00, 0x7C00, 0x7C00, 0x7C00, 0x7C00, 0x7C00};
  const int32_t red = MakeObject(9, 40, [&](int32_t x, int32_t) { return column[x]; });
  ASSERT_EQ(omDraw::DisplaceByRed(10, 5, 1.0f, red, 0, 0, 9, 40), 1);
  const auto back = Back();
  EXPECT_EQ(back(10, 5), bg(10, 36));
  EXPECT_EQ(back(11, 5), bg(11, 5));
  EXPECT_EQ(back(18, 13), bg(18, 44));
  EXPECT_EQ(back(18, 14), bg(18, 14));
}

// Random pixels (on 5-5-5 some with bit 15 set, which split to 0) over widths
// of every remainder of the eight-pixel steps, against the rule read plainly
// through PixelSplitTable, rows top to bottom in place.
TEST_F(WarpTest, DisplaceByRedMatchesThePlainRuleOnBothLayouts) {
  for (int32_t bits : {16, 15}) {
    Start(bits);
    uint32_t state = static_cast<uint32_t>(bits) * 104729u;
    auto next = [&] {
      state = state * 1664525u + 1013904223u;
      return static_cast<uint16_t>(state >> 16);
    };
    const auto bg = [](int32_t x, int32_t y) { return static_cast<uint16_t>(x * 31 + y * 977); };
    for (int32_t w = 8; w <= 17; ++w)
      for (float strength : {1.0f, 0.6f}) {
        SCOPED_TRACE(testing::Message() << bits << " bits, width " << w << ", strength " << strength);
        constexpr int32_t H = 45, X = 37, Y = 21;
        std::vector<uint16_t> source(static_cast<size_t>(w) * H);
        for (uint16_t& p : source) p = next() % 4 == 0 ? uint16_t{0} : next();
        const int32_t obj = MakeObject(w, H, [&](int32_t x, int32_t y) { return source[static_cast<size_t>(y) * w + x]; });
        FillBack(bg);
        std::vector<uint16_t> want(640 * 480);
        for (int32_t y = 0; y < 480; ++y)
          for (int32_t x = 0; x < 640; ++x) want[static_cast<size_t>(y) * 640 + x] = bg(x, y);
        const int32_t level = static_cast<int32_t>(std::trunc(31.0 - static_cast<double>(strength) * 31.0));
        for (int32_t j = 0; j < H; ++j)
          for (int32_t i = 0; i < w; ++i) {
            const uint16_t p = source[static_cast<size_t>(j) * w + i];
            int32_t shift = PixelSplitTable[p].red - level;
            if (shift < 1 || shift >= H - j) shift = 0;
            uint16_t& d = want[static_cast<size_t>(Y + j) * 640 + X + i];
            if (p != 0) d = want[static_cast<size_t>(Y + j + shift) * 640 + X + i];
          }
        ASSERT_EQ(omDraw::DisplaceByRed(X, Y, strength, obj, 0, 0, w, H), 1);
        EXPECT_EQ(Back().pixels, want);
        omDraw::ReleaseObject(obj);
      }
  }
}

}  // namespace

