#include <gtest/gtest.h>

#include <algorithm>

#include "display/display_fixture.h"
#include "pixels/effect_frame.h"

using displaytest::DisplayTest;

namespace {

class EffectTables : public DisplayTest {};

TEST_F(EffectTables, ValuesOnA565Display) {
  EXPECT_EQ(SineTable[0], 0);
  EXPECT_EQ(SineTable[1], 6);
  EXPECT_EQ(SineTable[45], 254);
  EXPECT_EQ(SineTable[90], 360);
  EXPECT_EQ(SineTable[270], -360);
  EXPECT_EQ(GreyTable[93], 31);
  EXPECT_EQ(GreyTable[4], 1);
  const PixelSplit w = PixelSplitTable[0xFFFF];
  EXPECT_EQ(w.red, 31);
  EXPECT_EQ(w.green, 31);
  EXPECT_EQ(w.blue, 31);
  EXPECT_EQ(PixelSplitTable[0x07E0].green, 31);
  for (int32_t q = 0; q < 3; ++q)
    for (int32_t i = 0; i < 32768; ++i) {
      const uint16_t shift = q == 0 ? 11 : q == 1 ? 6 : 0;
      ASSERT_LE(AddTable[q * 32768 + i] >> shift, 31);
      ASSERT_EQ(AddTable[q * 32768 + i] & ~(31u << shift), 0u);
    }
  for (int32_t j = 0; j < 32; ++j)
    for (int32_t l = 0; l < 32; ++l) EXPECT_EQ(FadeTable[0 * 32768 + 0 * 1024 + j * 32 + l] >> 11, j);
  EXPECT_EQ(SubTable[1 * 1024 + 10 * 32 + 3], 7 << 6);
  EXPECT_EQ(SubTable[2 * 1024 + 3 * 32 + 10], 0);
  for (uint8_t n : NoiseTable) ASSERT_LT(n, 3);
}

// Every entry against its formula, on both layouts: a swapped index, a wrong clamp or
// a shift of the wrong channel shows at the mid-range entries a few spot checks miss.
TEST_F(EffectTables, EveryFadeAddAndSubEntryFollowsItsFormula) {
  for (const int32_t bits : {16, 15}) {
    Start(bits);
    const int32_t shifts[3] = {bits == 16 ? 11 : 10, bits == 16 ? 6 : 5, 0};
    for (int32_t q = 0; q < 3; ++q)
      for (int32_t j = 0; j < 32; ++j)
        for (int32_t l = 0; l < 32; ++l) {
          ASSERT_EQ(SubTable[q * 1024 + j * 32 + l], std::max(j - l, 0) << shifts[q]) << bits << " " << q << j << l;
          for (int32_t r = 0; r < 32; ++r) {
            const size_t at = static_cast<size_t>(q * 32768 + r * 1024 + j * 32 + l);
            ASSERT_EQ(FadeTable[at], (std::max(j - r, 0) + std::max(l - (31 - r), 0)) << shifts[q])
                << bits << " bits, q " << q << " R " << r << " J " << j << " L " << l;
            ASSERT_EQ(AddTable[at], std::min(std::max(j - r, 0) + l, 31) << shifts[q])
                << bits << " bits, q " << q << " R " << r << " J " << j << " L " << l;
          }
        }
  }
}

TEST_F(EffectTables, ValuesOnA555Display) {
  Start(15);
  EXPECT_EQ(PixelSplitTable[0x7FFF].green, 31);
  EXPECT_EQ(PixelSplitTable[0x8000].red, 0);
  EXPECT_EQ(SubTable[1 * 1024 + 31 * 32], 31 << 5);
}

TEST_F(EffectTables, FrameClipsLocksAndSkipsBlack) {
  const int32_t n = omDraw::CreateObject(4, 1, 2);
  ASSERT_GT(n, 0) << "the set-up failed";
  for (int32_t x = 0; x < 4; ++x) SetSurfacePixel(DrawObjectTable[n].surface, x, 0, x == 1 ? 0 : 0x1000u + x);
  omDraw::FillScreenWhite();
  auto copy = [](uint16_t s, uint16_t) { return s; };
  EXPECT_EQ(pixels::RunEffect(-1, 0, n, 0, 0, 4, 1, copy), 1);
  EXPECT_EQ(BackPixel(0, 0), 0xFFFFu);   // source column 1 is black: untouched
  EXPECT_EQ(BackPixel(1, 0), 0x1002u);
  const int32_t locks = plat::test::LockCount(true);
  EXPECT_EQ(pixels::RunEffect(641, 0, n, 0, 0, 4, 1, copy), 1);  // negative width: nothing locked
  EXPECT_EQ(plat::test::LockCount(true), locks);
  EXPECT_EQ(pixels::RunEffect(640, 0, n, 0, 0, 4, 1, copy), 1);  // width 0: both locked and unlocked
  EXPECT_EQ(plat::test::LockCount(true), locks + 2);
  plat::test::FailDisplayCall(plat::test::DisplayCall::Lock, 1);
  EXPECT_EQ(pixels::RunEffect(0, 0, n, 0, 0, 4, 1, copy), 0);
  EXPECT_EQ(pixels::RunEffect(0, 0, n, 0, 0, 4, 1, copy), 1);  // the source was unlocked again
}

// Positions and rectangles near the 32-bit limits clip like any other
// instead of wrapping into a small, visible area.
TEST_F(EffectTables, ClippingNearTheIntegerLimitsDrawsNothingAndLocksNothing) {
  const int32_t n = omDraw::CreateObject(4, 1, 2);
  for (int32_t x = 0; x < 4; ++x) SetSurfacePixel(DrawObjectTable[n].surface, x, 0, 0x1234u);
  omDraw::FillScreenWhite();
  auto copy = [](uint16_t s, uint16_t) { return s; };
  const int32_t locks = plat::test::LockCount(true);
  struct Case {
    int32_t x, y, sx1, sy1, sx2, sy2;
  };
  const Case cases[] = {
      {INT32_MAX - 1, 0, 0, 0, 4, 1},       // x + w wraps past the top
      {INT32_MIN, 0, 0, 0, 4, 1},           // left - x wraps
      {0, INT32_MIN + 1, 0, 0, 4, 1},       // top - y wraps
      {0, 0, INT32_MAX, 0, INT32_MIN, 1},   // a reversed width that does not fit 32 bits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pixels::RunEffect(c.x, c.y, n, c.sx1, c.sy1, c.sx2, c.sy2, copy), 1) << c.x << "," << c.sx1;
  }
  EXPECT_EQ(plat::test::LockCount(true), locks);
  // A width too large for 32 bits is held at the limit and clipped to the
  // screen; the source then leaves the object, so nothing is drawn.
  EXPECT_EQ(pixels::RunEffect(0, 0, n, INT32_MIN, 0, INT32_MAX, 1, copy), 1);
  for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(BackPixel(x, 0), 0xFFFFu) << x;
}

}  // namespace
