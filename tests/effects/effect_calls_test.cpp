// What every blend, light, neighbourhood and glow effect shares through the
// effect frame: transparent source pixels, clipping at each edge with the
// source corner moving along, padded rows, failed locks, and screens that
// are not 16 bits, where they draw nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>

#include "effects/effect_fixture.h"
#include "om/effects.h"

namespace {

using Draw = std::function<int32_t(int32_t x, int32_t y, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2,
                                   int32_t sy2)>;
struct Case {
  std::string name;
  bool local;  // the pixel written depends only on the source and destination pixels at its place
  Draw draw;
};

std::vector<Case> Cases() {
  using namespace omDraw;
  return {
      {"HalfBlend", true, [](auto... a) { return HalfBlend(a...); }},
      {"AlphaBlend", true, [](int32_t x, int32_t y, auto... a) { return AlphaBlend(x, y, 0.3f, a...); }},
      {"AlphaBlendRGB", true,
       [](int32_t x, int32_t y, auto... a) { return AlphaBlendRGB(x, y, 0.2f, 0.6f, 0.9f, a...); }},
      {"AlphaGradientAcross", false,
       [](int32_t x, int32_t y, auto... a) { return AlphaGradient(x, y, 0.1f, 0.5f, 0.3f, 0, 1, 1, a...); }},
      {"AlphaGradientDown", false,
       [](int32_t x, int32_t y, auto... a) { return AlphaGradient(x, y, 0.1f, 0.5f, 0.3f, 1, 0, 1, a...); }},
      {"FadeBlend", true, [](int32_t x, int32_t y, auto... a) { return FadeBlend(x, y, 13, a...); }},
      {"FadeBlendRGB", true, [](int32_t x, int32_t y, auto... a) { return FadeBlendRGB(x, y, 4, 17, 29, a...); }},
      {"FadeGradientAcross", false,
       [](int32_t x, int32_t y, auto... a) { return FadeGradient(x, y, 4, 17, 29, 0, 1, 1, a...); }},
      {"FadeGradientDown", false,
       [](int32_t x, int32_t y, auto... a) { return FadeGradient(x, y, 4, 17, 29, 1, 0, 1, a...); }},
      {"AddBlend", true, [](auto... a) { return AddBlend(a...); }},
      {"AddBlendLevel", true, [](int32_t x, int32_t y, auto... a) { return AddBlendLevel(x, y, 0.6f, a...); }},
      {"SubBlend", true, [](auto... a) { return SubBlend(a...); }},
      {"MaskChannels", true, [](int32_t x, int32_t y, auto... a) { return MaskChannels(x, y, 1, 0, 1, a...); }},
      {"ScaleBright", true, [](int32_t x, int32_t y, auto... a) { return ScaleBright(x, y, 0.7f, a...); }},
      {"ScaleBrightRGB", true,
       [](int32_t x, int32_t y, auto... a) { return ScaleBrightRGB(x, y, 0.7f, 0.2f, 0.95f, a...); }},
      {"Darken", true, [](int32_t x, int32_t y, auto... a) { return Darken(x, y, 21, a...); }},
      {"DarkenRGB", true, [](int32_t x, int32_t y, auto... a) { return DarkenRGB(x, y, 30, 9, 22, a...); }},
      {"GreyBlt", true, [](auto... a) { return GreyBlt(a...); }},
      {"SmoothEdges", false, [](auto... a) { return SmoothEdges(a...); }},
      {"BoxBlur", false, [](int32_t x, int32_t y, auto... a) { return BoxBlur(x, y, 2, a...); }},
      {"GlowRays", false,
       [](int32_t x, int32_t y, auto... a) { return GlowRays(x, y, 2, 1, 3, 0xFF, 1, a...); }},
  };
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class EffectCalls : public effecttest::EffectTest, public ::testing::WithParamInterface<Case> {
 protected:
  // 8 × 5 of mid-range colours, a few of them transparent.
  int32_t Picture() {
    std::vector<uint16_t> px;
    for (uint32_t j = 0; j < 5; ++j)
      for (uint32_t i = 0; i < 8; ++i) {
        const bool hole = (i * 3 + j * 5) % 7 == 0;
        px.push_back(hole ? 0
                          : effecttest::P565((i * 7 + j * 3 + 5) % 32, (i * 11 + j * 5 + 9) % 64,
                                             (i * 5 + j * 13 + 3) % 32));
      }
    opaque_ = static_cast<int32_t>(std::count_if(px.begin(), px.end(), [](uint16_t p) { return p != 0; }));
    return Object(8, 5, px);
  }
  int32_t opaque_ = 0;
  // The back buffer as 0x4208 with a pattern of colours under (90, 40)-(120, 60).
  void PatternBack() {
    std::vector<uint16_t> px;
    for (uint32_t j = 0; j < 20; ++j)
      for (uint32_t i = 0; i < 30; ++i)
        px.push_back(effecttest::P565((i * 5 + j * 7 + 2) % 32, (i * 3 + j * 13 + 17) % 64, (i * 9 + j + 11) % 32));
    Back(Fill, 90, 40, 30, px);
  }
  static constexpr uint16_t Fill = 0x4208;
};

TEST_P(EffectCalls, TransparentSourceChangesNothing) {
  const int32_t blank = Object(8, 5, std::vector<uint16_t>(40, 0));
  PatternBack();
  const std::vector<uint16_t> before = BackRect(0, 0, 640, 480);
  EXPECT_EQ(GetParam().draw(96, 45, blank, 0, 0, 8, 5), 1);
  EXPECT_EQ(BackRect(0, 0, 640, 480), before);
}

TEST_P(EffectCalls, TransparentPixelsKeepTheDestination) {
  if (GetParam().name == "GlowRays") GTEST_SKIP() << "rays light their neighbours";
  const int32_t n = Picture();
  PatternBack();
  const std::vector<uint16_t> before = BackRect(96, 45, 8, 5);
  EXPECT_EQ(GetParam().draw(96, 45, n, 0, 0, 8, 5), 1);
  const std::vector<uint16_t> after = BackRect(96, 45, 8, 5);
  int32_t holes = 0;
  for (uint32_t j = 0; j < 5; ++j)
    for (uint32_t i = 0; i < 8; ++i)
      if ((i * 3 + j * 5) % 7 == 0) {
        ++holes;
        EXPECT_EQ(after[j * 8 + i], before[j * 8 + i]) << i << ' ' << j;
      }
  EXPECT_GT(holes, 3);
  EXPECT_EQ(ChangedOutside(Fill, 90, 40, 30, 20), 0);
}

TEST_P(EffectCalls, ClippingAtEachEdgeKeepsThePictureInPlace) {
  if (!GetParam().local) GTEST_SKIP() << "looks beyond the pixel; its clipping is tested with the effect";
  const int32_t n = Picture();
  PatternBack();
  ASSERT_EQ(GetParam().draw(94, 43, n, 0, 0, 8, 5), 1);
  const std::vector<uint16_t> whole = BackRect(90, 40, 30, 20);
  // Left, top, right and bottom clipped at once; the position left and above moves the source corner.
  PatternBack();
  const std::vector<uint16_t> before = BackRect(90, 40, 30, 20);
  omDraw::SetClipRect(96, 44, 100, 47);
  ASSERT_EQ(GetParam().draw(94, 43, n, 0, 0, 8, 5), 1);
  const std::vector<uint16_t> clipped = BackRect(90, 40, 30, 20);
  for (int32_t j = 0; j < 20; ++j)
    for (int32_t i = 0; i < 30; ++i) {
      const bool inside = 90 + i >= 96 && 90 + i < 100 && 40 + j >= 44 && 40 + j < 47;
      const size_t at = static_cast<size_t>(j) * 30 + i;
      EXPECT_EQ(clipped[at], inside ? whole[at] : before[at]) << 90 + i << ' ' << 40 + j;
    }
}

// A ClipRect reaching past the back buffer: a rectangle that crosses the
// buffer's edge draws the part inside it, exactly as a ClipRect on the
// buffer's own edges cuts it (the source corner moving along on the left and top).
TEST_P(EffectCalls, ABufferEdgeCutsLikeTheClipWhereTheClipReachesBeyondIt) {
  const int32_t n = Picture();
  const auto paint = [this] {
    std::vector<uint16_t> px;
    for (uint32_t j = 0; j < 480; ++j)
      for (uint32_t i = 0; i < 640; ++i)
        px.push_back(effecttest::P565((i * 5 + j * 7 + 2) % 32, (i * 3 + j * 13 + 17) % 64, (i * 9 + j + 11) % 32));
    Back(Fill, 0, 0, 640, px);
  };
  for (auto [x, y] : {std::pair{636, 477}, {-3, -2}, {635, -1}, {-5, 476}}) {
    SCOPED_TRACE(testing::Message() << "at " << x << "," << y);
    paint();
    const std::vector<uint16_t> before = BackRect(0, 0, 640, 480);
    omDraw::SetClipRect(0, 0, 640, 480);
    NoisePosition = 17;  // the glow's noise from the same place both times
    ASSERT_EQ(GetParam().draw(x, y, n, 0, 0, 8, 5), 1);
    const std::vector<uint16_t> onEdges = BackRect(0, 0, 640, 480);
    EXPECT_NE(onEdges, before) << "the part inside the buffer is drawn";
    paint();
    omDraw::SetClipRect(-1000, -1000, 5000, 5000);
    NoisePosition = 17;
    ASSERT_EQ(GetParam().draw(x, y, n, 0, 0, 8, 5), 1);
    EXPECT_EQ(BackRect(0, 0, 640, 480), onEdges);
  }
  omDraw::SetClipRect(0, 0, 640, 480);
}

TEST_P(EffectCalls, PaddedRowsGiveTheSamePicture) {
  const int32_t n = Picture();
  PatternBack();
  ASSERT_EQ(GetParam().draw(94, 43, n, 0, 0, 8, 5), 1);
  const std::vector<uint16_t> plain = BackRect(0, 0, 640, 480);
  // The glow's noise again: the same table (a new set-up draws new noise) from the same position.
  std::vector<uint8_t> noise(NoiseTable, NoiseTable + NoiseTableSize);
  const int32_t position = (NoisePosition - opaque_ + NoiseTableSize) % NoiseTableSize;
  Start(16, true);
  std::copy(noise.begin(), noise.end(), NoiseTable);
  NoisePosition = position;
  const int32_t m = Picture();
  PatternBack();
  ASSERT_EQ(GetParam().draw(94, 43, m, 0, 0, 8, 5), 1);
  EXPECT_EQ(BackRect(0, 0, 640, 480), plain);
}

TEST_P(EffectCalls, EmptyOrLostRectanglesAndFailedLocks) {
  const int32_t n = Picture();
  PatternBack();
  const std::vector<uint16_t> before = BackRect(0, 0, 640, 480);
  const int32_t locks = plat::test::LockCount(true);
  EXPECT_EQ(GetParam().draw(641, 45, n, 0, 0, 8, 5), 1);  // a negative width locks nothing
  EXPECT_EQ(GetParam().draw(96, 45, n, 5, 0, 3, 5), 1);
  EXPECT_EQ(plat::test::LockCount(true), locks);
  EXPECT_EQ(GetParam().draw(640, 45, n, 0, 0, 8, 5), 1);  // width 0: locked and unlocked
  EXPECT_EQ(plat::test::LockCount(true), locks + 2);
  // A source rectangle reaching outside the object is not walked.
  EXPECT_EQ(GetParam().draw(96, 45, n, 4, 2, 12, 9), 1);
  EXPECT_EQ(GetParam().draw(96, 45, 700, 0, 0, 8, 5), 0);  // no such object: its lock fails
  plat::test::FailDisplayCall(plat::test::DisplayCall::Lock);
  EXPECT_EQ(GetParam().draw(96, 45, n, 0, 0, 8, 5), 0);
  plat::test::FailDisplayCall(plat::test::DisplayCall::Lock, 1);
  EXPECT_EQ(GetParam().draw(96, 45, n, 0, 0, 8, 5), 0);
  EXPECT_EQ(BackRect(0, 0, 640, 480), before);
  EXPECT_EQ(GetParam().draw(96, 45, n, 0, 0, 8, 5), 1);  // both surfaces were unlocked again
}

TEST_P(EffectCalls, OnAThirtyTwoBitScreenNothingIsDrawn) {
  Start(32);
  const int32_t n = omDraw::CreateObject(8, 5, 2);
  ASSERT_GT(n, 3);
  for (int32_t i = 0; i < 8; ++i) SetSurfacePixel(DrawObjectTable[n].surface, i, 2, 0x00336699u + i);
  omDraw::FillRect(0, 0, 640, 480, 0x1234);
  const int32_t locks = plat::test::LockCount(true);
  EXPECT_EQ(GetParam().draw(96, 45, n, 0, 0, 8, 5), 1);
  EXPECT_EQ(plat::test::LockCount(true), locks);
  for (int32_t i = 90; i < 110; ++i) EXPECT_EQ(BackPixel(i, 47), 0x1234u) << i;
}

INSTANTIATE_TEST_SUITE_P(Effects, EffectCalls, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
