// Edge smoothing, box blur and glow rays: what each looks at around a pixel,
// where the clipped rectangle's edges stop it, the window sizes it refuses,
// and the noise position carried from call to call.
#include <gtest/gtest.h>

#include <algorithm>

#include "effects/effect_fixture.h"
#include "om/effects.h"

using effecttest::P555;
using effecttest::P565;

namespace {

// 5-6-5 from 5-bit components, green's lowest bit set so that a 5-bit rewrite shows.
constexpr uint16_t Odd(uint32_t r, uint32_t g, uint32_t b) { return P565(r, g * 2 + 1, b); }
constexpr uint16_t Even(uint32_t r, uint32_t g, uint32_t b) { return P565(r, g * 2, b); }

class Smooth : public effecttest::EffectTest {};

TEST_F(Smooth, ObjectWithoutTransparentPixelsIsCopied) {
  const std::vector<uint16_t> px = {Odd(21, 20, 11), Odd(9, 6, 27), Odd(3, 30, 14), Odd(17, 1, 8)};
  const int32_t n = Object(2, 2, px);
  Back(Odd(25, 25, 27));
  ASSERT_EQ(omDraw::SmoothEdges(50, 60, n, 0, 0, 2, 2), 1);
  EXPECT_EQ(BackRect(50, 60, 2, 2), px);
}

TEST_F(Smooth, LonePixelAveragesWithItsFourBackgroundNeighbours) {
  const int32_t n = Object(3, 3, {0, 0, 0, 0, Odd(21, 20, 11), 0, 0, 0, 0});
  // Left (9, 6, 27), right (25, 25, 27), up (3, 30, 14), down (17, 1, 8); the corners are never used.
  const uint16_t corner = Odd(31, 31, 31);
  Back(corner, 50, 60, 3,
       {corner, Odd(3, 30, 14), corner, Odd(9, 6, 27), 0x1234, Odd(25, 25, 27), corner, Odd(17, 1, 8), corner});
  ASSERT_EQ(omDraw::SmoothEdges(50, 60, n, 0, 0, 3, 3), 1);
  const std::vector<uint16_t> got = BackRect(50, 60, 3, 3);
  EXPECT_EQ(got[4], Even(15, 16, 17));  // (75, 82, 87) / 5, truncated
  EXPECT_EQ(got[1], Odd(3, 30, 14));    // transparent: untouched
  EXPECT_EQ(got[0], corner);
  Start(15);
  const int32_t m = Object(3, 3, {0, 0, 0, 0, P555(21, 20, 11), 0, 0, 0, 0});
  Back(0, 50, 60, 3, {0, P555(3, 30, 14), 0, P555(9, 6, 27), 0, P555(25, 25, 27), 0, P555(17, 1, 8), 0});
  ASSERT_EQ(omDraw::SmoothEdges(50, 60, m, 0, 0, 3, 3), 1);
  EXPECT_EQ(BackPixel(51, 61), P555(15, 16, 17));
}

TEST_F(Smooth, EdgePixelsAverageWithWhatShowsBesideThem) {
  // 0 A B 0 in one row: A sees the background on its left, B on its right; no row above or below.
  const int32_t n = Object(4, 1, {0, Odd(21, 20, 11), Odd(3, 30, 14), 0});
  Back(0x0841, 10, 10, 4, {Odd(9, 6, 27), 0x0841, 0x0841, Odd(25, 25, 8)});
  ASSERT_EQ(omDraw::SmoothEdges(10, 10, n, 0, 0, 4, 1), 1);
  const std::vector<uint16_t> got = BackRect(10, 10, 4, 1);
  EXPECT_EQ(got[1], Even(15, 13, 19));  // (30, 26, 38) / 2
  EXPECT_EQ(got[2], Even(14, 27, 11));  // (28, 55, 22) / 2
  // Three neighbours showing: left, right and below.
  const int32_t t = Object(3, 2, {0, Odd(21, 20, 11), 0, Odd(1, 1, 1), 0, Odd(1, 1, 1)});
  Back(0, 10, 10, 3, {Odd(9, 6, 27), 0, Odd(25, 25, 27), 0, Odd(3, 30, 14), 0});
  ASSERT_EQ(omDraw::SmoothEdges(10, 10, t, 0, 0, 3, 2), 1);
  EXPECT_EQ(BackPixel(11, 10), Even(14, 20, 19));  // (21 + 9 + 25 + 3, 20 + 6 + 25 + 30, 11 + 27 + 27 + 14) / 4
}

TEST_F(Smooth, NeighboursOutsideTheClippedRectangleAreNotUsed) {
  const int32_t n = Object(3, 3, {0, 0, 0, 0, Odd(21, 20, 11), 0, 0, 0, 0});
  // Clipped at the left and the top: the pixel lands at (0, 0) and sees only its right and lower neighbours.
  Back(Odd(9, 6, 27));
  ASSERT_EQ(omDraw::SmoothEdges(-1, -1, n, 0, 0, 3, 3), 1);
  EXPECT_EQ(BackPixel(0, 0), Even(13, 10, 21));  // (21 + 9 + 9, 20 + 6 + 6, 11 + 27 + 27) / 3
  // Clipped at the right and the bottom by ClipRect: only the left and upper neighbours.
  Back(Odd(9, 6, 27));
  omDraw::SetClipRect(0, 0, 102, 102);
  ASSERT_EQ(omDraw::SmoothEdges(100, 100, n, 0, 0, 3, 3), 1);
  EXPECT_EQ(BackPixel(101, 101), Even(13, 10, 21));
  EXPECT_EQ(BackPixel(102, 101), Odd(9, 6, 27));
  // A one-pixel rectangle has no neighbours at all.
  Back(Odd(9, 6, 27));
  omDraw::SetClipRect(0, 0, 640, 480);
  ASSERT_EQ(omDraw::SmoothEdges(5, 5, n, 1, 1, 2, 2), 1);
  EXPECT_EQ(BackPixel(5, 5), Odd(21, 20, 11));
}

class Blur : public effecttest::EffectTest {
 protected:
  // 5 × 3, two transparent pixels; green's lowest bit set everywhere.
  int32_t Picture() {
    return Object(5, 3, {Odd(10, 20, 30), Odd(3, 7, 11), 0, Odd(25, 1, 9), Odd(14, 14, 14),
                         Odd(31, 0, 5), Odd(8, 16, 24), Odd(2, 29, 6), Odd(19, 11, 3), Odd(7, 22, 13),
                         Odd(12, 12, 1), 0, Odd(30, 5, 17), Odd(6, 26, 21), Odd(9, 3, 28)});
  }
  static constexpr uint16_t Fill = 0x5A5A;
};

TEST_F(Blur, WindowsStartAtThePixelAndStayInsideTheRectangle) {
  const int32_t n = Picture();
  Back(Fill);
  ASSERT_EQ(omDraw::BoxBlur(20, 30, 3, n, 0, 0, 5, 3), 1);
  const uint16_t A = Even(10, 9, 10), B = Even(10, 10, 10), C = Even(12, 12, 12);
  EXPECT_EQ(BackRect(20, 30, 5, 3), (std::vector<uint16_t>{A, B, Fill, C, C, A, B, C, C, C, A, Fill, C, C, C}));
  Back(Fill);
  ASSERT_EQ(omDraw::BoxBlur(20, 30, 2, n, 0, 0, 5, 3), 1);
  EXPECT_EQ(BackRect(20, 30, 5, 3),
            (std::vector<uint16_t>{Even(13, 10, 17), Even(3, 13, 10), Fill, Even(16, 12, 9), Even(16, 12, 9),
                                   Even(12, 7, 7), Even(10, 12, 11), Even(14, 17, 11), Even(10, 15, 16),
                                   Even(10, 15, 16), Even(12, 7, 7), Fill, Even(14, 17, 11), Even(10, 15, 16),
                                   Even(10, 15, 16)}));
}

TEST_F(Blur, OneByOneRewritesInFiveBitsAndReadsOnlyTheSource) {
  const int32_t n = Picture();
  Back(Fill);
  ASSERT_EQ(omDraw::BoxBlur(20, 30, 1, n, 0, 0, 5, 3), 1);
  const std::vector<uint16_t> got = BackRect(20, 30, 5, 3);
  EXPECT_EQ(got[0], Even(10, 20, 30));
  EXPECT_EQ(got[2], Fill);
  // A second blur over the first reads the object again, not the blurred screen.
  ASSERT_EQ(omDraw::BoxBlur(20, 30, 3, n, 0, 0, 5, 3), 1);
  EXPECT_EQ(BackPixel(20, 30), Even(10, 9, 10));
}

TEST_F(Blur, ClippingChangesTheWindowsAtTheClippedEdges) {
  const int32_t n = Picture();
  Back(Fill);
  // Clipped at the left by one column: columns 1..4 of the object, so its last windows are columns 2..4.
  ASSERT_EQ(omDraw::BoxBlur(-1, 30, 3, n, 0, 0, 5, 3), 1);
  const std::vector<uint16_t> got = BackRect(0, 30, 4, 1);
  EXPECT_EQ(got[0], Even(10, 10, 10));
  EXPECT_EQ(got[3], Even(12, 12, 12));
}

TEST_F(Blur, WindowSizesOutsideTheRectangleOrTheSumsDrawNothing) {
  const int32_t n = Picture();
  for (int32_t size : {0, -3, 4, 6, 46, 1000000}) {
    Back(Fill);
    EXPECT_EQ(omDraw::BoxBlur(20, 30, size, n, 0, 0, 5, 3), 1) << size;
    EXPECT_EQ(ChangedOutside(Fill, 0, 0, 0, 0), 0) << size;
  }
  // Clipped to two columns, a window of 3 no longer fits.
  Back(Fill);
  omDraw::SetClipRect(0, 0, 22, 480);
  EXPECT_EQ(omDraw::BoxBlur(20, 30, 3, n, 0, 0, 5, 3), 1);
  EXPECT_EQ(ChangedOutside(Fill, 0, 0, 0, 0), 0);
  // The largest window: 45 × 45 of white sums to 62775 and still averages to 31.
  omDraw::SetClipRect(0, 0, 640, 480);
  const int32_t white = Object(45, 45, std::vector<uint16_t>(45 * 45, 0xFFFF));
  Back(Fill);
  ASSERT_EQ(omDraw::BoxBlur(0, 0, 45, white, 0, 0, 45, 45), 1);
  EXPECT_EQ(BackPixel(0, 0), Even(31, 31, 31));
  EXPECT_EQ(BackPixel(44, 44), Even(31, 31, 31));
}

TEST_F(Blur, EveryWindowSizeAveragesItsWholeWindow) {
  // A larger picture, 40 % transparent, against the sums taken window by window.
  constexpr int32_t W = 23, H = 17;
  std::vector<uint16_t> px(W * H);
  uint32_t state = 99;
  for (uint16_t& p : px) {
    state = state * 1664525u + 1013904223u;
    p = (state >> 8) % 10 < 4 ? 0 : static_cast<uint16_t>(state >> 16 | 1);
  }
  const int32_t n = Object(W, H, px);
  for (int32_t size : {2, 3, 4, 7, 17}) {
    Back(Fill);
    ASSERT_EQ(omDraw::BoxBlur(30, 40, size, n, 0, 0, W, H), 1);
    const std::vector<uint16_t> got = BackRect(30, 40, W, H);
    for (int32_t j = 0; j < H; ++j)
      for (int32_t i = 0; i < W; ++i) {
        const int32_t c0 = std::min(i, W - size), r0 = std::min(j, H - size);
        uint32_t r = 0, g = 0, b = 0;
        for (int32_t y = r0; y < r0 + size; ++y)
          for (int32_t x = c0; x < c0 + size; ++x) {
            const PixelSplit c = PixelSplitTable[px[y * W + x]];
            r += c.red;
            g += c.green;
            b += c.blue;
          }
        const uint32_t area = static_cast<uint32_t>(size * size);
        const uint16_t expected = px[j * W + i] == 0 ? Fill : Even(r / area, g / area, b / area);
        ASSERT_EQ(got[j * W + i], expected) << size << ' ' << i << ' ' << j;
      }
  }
}

class Glow : public effecttest::EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    quiet_ = static_cast<int32_t>(std::find(NoiseTable, NoiseTable + NoiseTableSize, 0) - NoiseTable);
    ASSERT_LT(quiet_, NoiseTableSize);
  }
  // The first NoiseTable entry with the given noise.
  static int32_t NoiseAt(uint8_t value) {
    return static_cast<int32_t>(std::find(NoiseTable, NoiseTable + NoiseTableSize, value) - NoiseTable);
  }
  int32_t quiet_ = 0;
};

TEST_F(Glow, PureRedShinesUpThirtyRowsFadingByOne) {
  const int32_t n = Object(1, 1, {P565(31, 0, 0)});
  Back(0);
  NoisePosition = quiet_;
  ASSERT_EQ(omDraw::GlowRays(100, 100, 0, 0, 0, GlowDirection::Up, 0, n, 0, 0, 1, 1), 1);
  for (int32_t k = 0; k < 30; ++k) EXPECT_EQ(BackPixel(100, 99 - k), P565(30 - k, 0, 0)) << k;
  EXPECT_EQ(BackPixel(100, 69), 0u);
  EXPECT_EQ(BackPixel(100, 100), 0u);  // the object itself is not drawn
  EXPECT_EQ(ChangedOutside(0, 100, 70, 1, 30), 0);
  EXPECT_EQ(NoisePosition, quiet_ + 1);
}

TEST_F(Glow, EachDirectionTouchesItsOwnPositions) {
  struct Case {
    int32_t bit, dRow, dCol;  // step k touches (row + dRow × (k + 1), col + dCol × k), or the same row for dRow 0
  };
  const Case cases[] = {{GlowDirection::DownLeft, 1, -1}, {GlowDirection::Down, 1, 0},  {GlowDirection::DownRight, 1, 1},
                        {GlowDirection::Left, 0, -1},     {GlowDirection::Right, 0, 1}, {GlowDirection::UpLeft, -1, -1},
                        {GlowDirection::Up, -1, 0},       {GlowDirection::UpRight, -1, 1}};
  const int32_t n = Object(1, 1, {Odd(4, 0, 0)});
  for (const Case& c : cases) {
    Back(0);
    NoisePosition = quiet_;
    ASSERT_EQ(omDraw::GlowRays(200, 200, 0, 0, 0, c.bit, 0, n, 0, 0, 1, 1), 1);
    for (int32_t k = 0; k < 3; ++k) {
      const int32_t row = 200 + (c.dRow == 0 ? 0 : c.dRow * (k + 1)), col = 200 + c.dCol * k;
      EXPECT_EQ(BackPixel(col, row), P565(3 - k, 0, 0)) << c.bit << ' ' << k;
    }
    EXPECT_EQ(ChangedOutside(0, 197, 197, 7, 7), 0) << c.bit;
  }
  // Left and right both start on the pixel itself, on top of the drawn source.
  Back(0);
  NoisePosition = quiet_;
  ASSERT_EQ(omDraw::GlowRays(200, 200, 0, 0, 0, GlowDirection::Left | GlowDirection::Right, 1, n, 0, 0, 1, 1), 1);
  EXPECT_EQ(BackPixel(200, 200), P565(10, 0, 0));  // 4 + 3 + 3, written back in 5 bits
}

TEST_F(Glow, LightIsShiftedLessTheNoiseAndSaturatesOverTheBackground) {
  const int32_t n = Object(1, 1, {Odd(21, 20, 11)});
  const int32_t two = NoiseAt(2);
  ASSERT_LT(two, NoiseTableSize);
  Back(Odd(25, 25, 27));
  NoisePosition = two;
  // Light (21 >> 1, 20 >> 0, 11 >> 2) = (10, 20, 2), less the noise 2: (8, 18, 0).
  ASSERT_EQ(omDraw::GlowRays(300, 300, 1, 32, 34, GlowDirection::Down, 0, n, 0, 0, 1, 1), 1);
  EXPECT_EQ(BackPixel(300, 301), Even(31, 31, 27));  // (25 + 7, 25 + 17, 27)
  EXPECT_EQ(BackPixel(300, 306), Even(27, 31, 27));  // step 5: (2, 12, 0)
  EXPECT_EQ(BackPixel(300, 308), Even(25, 31, 27));  // step 7: red is spent, green 10 still saturates
  EXPECT_EQ(BackPixel(300, 318), Odd(25, 25, 27));  // step 17: nothing left, untouched
  EXPECT_EQ(NoisePosition, two + 1 == NoiseTableSize ? 0 : two + 1);
  // Shifts of 5 or more leave no light; 37 is 5 again.
  Back(0);
  ASSERT_EQ(omDraw::GlowRays(300, 300, 5, 37, 6, 0xFF, 0, n, 0, 0, 1, 1), 1);
  EXPECT_EQ(ChangedOutside(0, 0, 0, 0, 0), 0);
}

TEST_F(Glow, RaysStopAtClipRectAndAtTheScreenEdges) {
  const int32_t n = Object(1, 1, {P565(31, 0, 0)});
  Back(0);
  omDraw::SetClipRect(95, 90, 110, 104);
  NoisePosition = quiet_;
  ASSERT_EQ(omDraw::GlowRays(100, 100, 0, 0, 0, 0xFF, 0, n, 0, 0, 1, 1), 1);
  EXPECT_EQ(ChangedOutside(0, 95, 90, 15, 14), 0);
  EXPECT_EQ(BackPixel(100, 90), P565(21, 0, 0));  // up, step 9: the last row inside
  EXPECT_EQ(BackPixel(95, 100), P565(25, 0, 0));  // left, step 5
  EXPECT_EQ(BackPixel(109, 100), P565(21, 0, 0)); // right, step 9
  EXPECT_EQ(BackPixel(102, 103), P565(28, 0, 0)); // down-right, step 2
  // A clip rectangle beyond the back buffer: the rays stop at its edges.
  Back(0);
  omDraw::SetClipRect(-100, -100, 1000, 1000);
  const int32_t corner = Object(2, 2, std::vector<uint16_t>(4, 0xFFFF));
  ASSERT_EQ(omDraw::GlowRays(638, 478, 0, 0, 0, 0xFF, 1, corner, 0, 0, 2, 2), 1);
  ASSERT_EQ(omDraw::GlowRays(0, 0, 0, 0, 0, 0xFF, 1, corner, 0, 0, 2, 2), 1);
  EXPECT_EQ(BackPixel(639, 479), Even(31, 31, 31));  // drawn, then its own left and right rays
  EXPECT_NE(BackPixel(0, 5), 0u);
  EXPECT_EQ(BackPixel(0, 32), 0u);  // beyond the lower row's 31 steps down
}

TEST_F(Glow, LaterPixelsAddOnEarlierRaysOrCoverThem) {
  // A above B, rays down, the object drawn: B's place gets A's light and is then drawn over.
  const int32_t n = Object(1, 2, {P565(8, 0, 0), P565(6, 0, 0)});
  Back(0);
  NoisePosition = quiet_;
  const int32_t next = NoiseTable[quiet_ + 1 == NoiseTableSize ? 0 : quiet_ + 1];
  ASSERT_EQ(omDraw::GlowRays(50, 50, 0, 0, 0, GlowDirection::Down, 1, n, 0, 0, 1, 2), 1);
  EXPECT_EQ(BackPixel(50, 50), P565(8, 0, 0));
  EXPECT_EQ(BackPixel(50, 51), P565(6, 0, 0));
  // Below B: A's step 1 (6) plus B's step 0 (5 less B's noise).
  EXPECT_EQ(BackPixel(50, 52), P565(6 + std::max(5 - next, 0), 0, 0));
}

// A dark pixel (opaque, but its light shifted down to 0) takes its noise
// entry too: the lit pixel after it uses the next entry, and the position
// counts every opaque pixel.
TEST_F(Glow, DarkPixelsTakeTheirNoiseEntryToo) {
  int32_t start = -1;
  for (int32_t i = 0; i + 1 < NoiseTableSize && start < 0; ++i)
    if (NoiseTable[i] == 2 && NoiseTable[i + 1] == 0) start = i;
  ASSERT_GE(start, 0);
  // Shifted right by 2: (3, 3, 3) gives no light, (31, 0, 0) gives red 7.
  const uint16_t dark = P565(3, 6, 3), lit = P565(31, 0, 0);
  const int32_t n = Object(4, 1, {dark, lit, 0, dark});
  Back(0);
  NoisePosition = start;
  ASSERT_EQ(omDraw::GlowRays(50, 50, 2, 2, 2, GlowDirection::Down, 0, n, 0, 0, 4, 1), 1);
  EXPECT_EQ(NoisePosition, start + 3);
  // The lit pixel's noise is entry start + 1 (0): 7 - 0, less 1 on the first step.
  EXPECT_EQ(BackPixel(51, 51), P565(6, 0, 0));
  EXPECT_EQ(BackPixel(51, 56), P565(1, 0, 0));
  EXPECT_EQ(BackPixel(50, 51), 0u);
}

TEST_F(Glow, NoisePositionAdvancesOncePerOpaquePixelAndWraps) {
  const int32_t n = Object(4, 1, {Odd(3, 3, 3), 0, Odd(3, 3, 3), Odd(3, 3, 3)});
  NoisePosition = 100;
  ASSERT_EQ(omDraw::GlowRays(10, 10, 0, 0, 0, 0, 1, n, 0, 0, 4, 1), 1);
  EXPECT_EQ(NoisePosition, 103);
  EXPECT_EQ(BackPixel(10, 10), Odd(3, 3, 3));  // directions 0: only the object
  ASSERT_EQ(omDraw::GlowRays(10, 10, 0, 0, 0, 0, 0, n, 0, 0, 4, 1), 1);
  EXPECT_EQ(NoisePosition, 106);
  NoisePosition = 9998;
  ASSERT_EQ(omDraw::GlowRays(10, 10, 0, 0, 0, 0, 0, n, 0, 0, 4, 1), 1);
  EXPECT_EQ(NoisePosition, 1);
  // 10000 opaque pixels bring it back where it started.
  const int32_t big = Object(100, 100, std::vector<uint16_t>(10000, Odd(1, 1, 1)));
  NoisePosition = 4321;
  ASSERT_EQ(omDraw::GlowRays(0, 0, 5, 5, 5, 0, 0, big, 0, 0, 100, 100), 1);
  EXPECT_EQ(NoisePosition, 4321);
  // A position someone set outside the table starts again at 0.
  NoisePosition = 123456;
  ASSERT_EQ(omDraw::GlowRays(10, 10, 0, 0, 0, 0, 0, n, 0, 0, 1, 1), 1);
  EXPECT_EQ(NoisePosition, 1);
  NoisePosition = -7;
  ASSERT_EQ(omDraw::GlowRays(10, 10, 0, 0, 0, 0, 0, n, 0, 0, 1, 1), 1);
  EXPECT_EQ(NoisePosition, 1);
}

}  // namespace
