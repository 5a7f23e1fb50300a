// Blends and fades: each rule pinned on mid-range pixels of both operands, in
// both 16-bit formats, with the float, double and 5-bit steps that tell a
// wrong formula apart; the gradients' counters along rows and columns.
#include <gtest/gtest.h>

#include "effects/effect_fixture.h"
#include "om/effects.h"

using effecttest::P555;
using effecttest::P565;

namespace {

class Blends : public effecttest::EffectTest {};

constexpr uint16_t S = P565(21, 41, 11), D = P565(9, 13, 27);  // 5-bit: (21, 20, 11) and (9, 6, 27)

TEST_F(Blends, HalfBlendHalvesEachChannelBeforeAdding) {
  auto half = [](int32_t n) { return omDraw::HalfBlend(10, 20, n, 0, 0, 1, 1); };
  // Odd channels on both sides: (s + d) / 2 would give (15, 27, 19).
  EXPECT_EQ(OnePixel(S, D, half), P565(14, 26, 18));
  EXPECT_EQ(OnePixel(0xFFFF, 0, half), 0x7BEF);
  EXPECT_EQ(OnePixel(S, S, half), P565(20, 40, 10));
  Start(15);
  EXPECT_EQ(OnePixel(P555(21, 11, 7), P555(9, 30, 3), half), P555(14, 20, 4));
  EXPECT_EQ(OnePixel(0x7FFF, 0, half), 0x3DEF);
}

TEST_F(Blends, AlphaBlendWeighsNativeChannelsInDoubleWithAFloatComplement) {
  auto alpha = [](float a) { return [a](int32_t n) { return omDraw::AlphaBlend(10, 20, a, n, 0, 0, 1, 1); }; };
  EXPECT_EQ(OnePixel(S, D, alpha(0.3f)), P565(12, 21, 22));
  EXPECT_EQ(OnePixel(S, D, alpha(1.0f)), S);
  EXPECT_EQ(OnePixel(S, D, alpha(0.0f)), D);
  EXPECT_EQ(OnePixel(P565(31, 0, 0), 0, alpha(0.5f)), P565(15, 0, 0));
  // 1 - 0.003f stored as a float is a little below 1 - 0.003: the sum of the
  // two products falls just short of the channel, in double. In float, or with
  // the complement kept in double, it would stay (11, 40, 17).
  EXPECT_EQ(OnePixel(P565(11, 40, 17), P565(11, 40, 17), alpha(0.003f)), P565(10, 39, 16));
  auto rgb = [](int32_t n) { return omDraw::AlphaBlendRGB(10, 20, 0.25f, 0.5f, 0.75f, n, 0, 0, 1, 1); };
  EXPECT_EQ(OnePixel(S, D, rgb), P565(12, 27, 15));
  Start(15);
  EXPECT_EQ(OnePixel(P555(11, 20, 17), P555(11, 20, 17), alpha(0.003f)), P555(10, 19, 16));
  EXPECT_EQ(OnePixel(P555(21, 11, 7), P555(9, 30, 3), rgb), P555(12, 20, 6));
}

TEST_F(Blends, FactorsOutsideZeroToOneAreHeldThere) {
  auto alpha = [](float a) { return [a](int32_t n) { return omDraw::AlphaBlend(10, 20, a, n, 0, 0, 1, 1); }; };
  EXPECT_EQ(OnePixel(S, D, alpha(7.5f)), S);
  EXPECT_EQ(OnePixel(S, D, alpha(-2.0f)), D);
  EXPECT_EQ(OnePixel(S, D, alpha(std::numeric_limits<float>::quiet_NaN())), D);
  auto rgb = [](int32_t n) { return omDraw::AlphaBlendRGB(10, 20, 1e30f, -1e30f, 0.25f, n, 0, 0, 1, 1); };
  EXPECT_EQ(OnePixel(S, D, rgb), P565(21, 13, 23));
}

// 5-bit s (21, 20, 11) over d (25, 25, 27); d's green is 51 natively, its lowest bit dropped.
constexpr uint16_t FD = P565(25, 51, 27);

TEST_F(Blends, FadeBlendCrossFadesThroughBlackInFiveBits) {
  auto fade = [](int32_t level) { return [level](int32_t n) { return omDraw::FadeBlend(10, 20, level, n, 0, 0, 1, 1); }; };
  EXPECT_EQ(OnePixel(S, FD, fade(20)), P565(15, 28, 7));   // blue: only the destination's part is left
  EXPECT_EQ(OnePixel(S, FD, fade(16)), P565(15, 28, 11));
  EXPECT_EQ(OnePixel(S, FD, fade(31)), P565(21, 40, 11));  // the source in 5-bit precision
  EXPECT_EQ(OnePixel(S, FD, fade(0)), P565(25, 50, 27));   // the destination in 5-bit precision
  EXPECT_EQ(OnePixel(P565(31, 0, 0), P565(31, 0, 0), fade(16)), P565(31, 0, 0));
  auto rgb = [](int32_t n) { return omDraw::FadeBlendRGB(10, 20, 31, 0, 16, n, 0, 0, 1, 1); };
  EXPECT_EQ(OnePixel(S, FD, rgb), P565(21, 50, 11));
  Start(15);
  EXPECT_EQ(OnePixel(P555(21, 20, 11), P555(25, 25, 27), fade(20)), P555(15, 14, 7));
  EXPECT_EQ(OnePixel(P555(21, 20, 11), P555(25, 25, 27), rgb), P555(21, 25, 11));
}

TEST_F(Blends, LevelsOutsideTheTableAreHeldToItsEnds) {
  auto fade = [](int32_t level) { return [level](int32_t n) { return omDraw::FadeBlend(10, 20, level, n, 0, 0, 1, 1); }; };
  EXPECT_EQ(OnePixel(S, FD, fade(32)), P565(21, 40, 11));
  EXPECT_EQ(OnePixel(S, FD, fade(1000000)), P565(21, 40, 11));
  EXPECT_EQ(OnePixel(S, FD, fade(-1)), P565(25, 50, 27));
  auto rgb = [](int32_t n) { return omDraw::FadeBlendRGB(10, 20, -5, 99, 16, n, 0, 0, 1, 1); };
  EXPECT_EQ(OnePixel(S, FD, rgb), P565(25, 40, 11));
}

// A row (or column) of one source colour over one destination colour, through a gradient.
class Gradients : public effecttest::EffectTest {
 protected:
  static constexpr uint16_t GS = P565(30, 50, 4), GD = P565(2, 10, 28);
};

TEST_F(Gradients, AlphaGradientAlongARowAdvancesEveryStepColumnsPastStart) {
  std::vector<uint16_t> row(80, GS);
  row[12] = 0;  // skipped, but its column still counts
  const int32_t n = Object(80, 1, row);
  Back(GD);
  ASSERT_EQ(omDraw::AlphaGradient(0, 5, 0.0f, 0.0f, 0.0f, 0, 9, 2, n, 0, 0, 80, 1), 1);
  const std::vector<uint16_t> got = BackRect(0, 5, 80, 1);
  for (int32_t c = 0; c <= 10; ++c) EXPECT_EQ(got[c], GD) << c;
  EXPECT_EQ(got[11], P565(2, 11, 27));
  EXPECT_EQ(got[12], GD);
  EXPECT_EQ(got[13], P565(3, 12, 26));
  EXPECT_EQ(got[40], P565(15, 28, 16));
  EXPECT_EQ(got[72], P565(29, 48, 4));
  for (int32_t c = 73; c < 80; ++c) EXPECT_EQ(got[c], GS) << c;
  // Every row starts again, and nothing carries over to the next call.
  const int32_t tall = Object(80, 2, std::vector<uint16_t>(160, GS));
  Back(GD);
  ASSERT_EQ(omDraw::AlphaGradient(0, 5, 0.0f, 0.0f, 0.0f, 0, 9, 2, tall, 0, 0, 80, 2), 1);
  const std::vector<uint16_t> two = BackRect(0, 5, 80, 2);
  for (int32_t c : {10, 11, 13, 40, 72, 73})
    for (int32_t j : {0, 1}) EXPECT_EQ(two[j * 80 + c], c == 10 ? GD : got[c]) << c << ' ' << j;
}

TEST_F(Gradients, AlphaGradientDownColumnsCarriesWeightsFromRowToRow) {
  const int32_t n = Object(1, 12, std::vector<uint16_t>(12, GS));
  Back(GD);
  ASSERT_EQ(omDraw::AlphaGradient(7, 3, 0.25f, 0.0f, 0.5f, 1, 1, 3, n, 0, 0, 1, 12), 1);
  const std::vector<uint16_t> got = BackRect(7, 3, 1, 12);
  const uint16_t expected[12] = {P565(9, 10, 16), P565(9, 10, 16), P565(9, 10, 16), P565(9, 10, 16),
                                 P565(9, 11, 15), P565(9, 11, 15), P565(9, 11, 15), P565(10, 12, 14),
                                 P565(10, 12, 14), P565(10, 12, 14), P565(11, 13, 13), P565(11, 13, 13)};
  for (int32_t j = 0; j < 12; ++j) EXPECT_EQ(got[j], expected[j]) << j;
}

TEST_F(Gradients, FadeGradientLowersEachLevelIndexDownToZero) {
  const uint16_t s5 = P565(21, 41, 11), d5 = P565(25, 51, 27);
  const int32_t n = Object(1, 8, std::vector<uint16_t>(8, s5));
  Back(d5);
  // Level indexes (31, 21, 0): blue stays at 0 while the others fall by one a row after row 2.
  ASSERT_EQ(omDraw::FadeGradient(3, 4, 0, 10, 31, 1, 2, 1, n, 0, 0, 1, 8), 1);
  const std::vector<uint16_t> got = BackRect(3, 4, 1, 8);
  const uint16_t expected[8] = {P565(25, 30, 11), P565(25, 30, 11), P565(25, 30, 11), P565(24, 28, 11),
                                P565(23, 28, 11), P565(22, 28, 11), P565(21, 28, 11), P565(20, 28, 11)};
  for (int32_t j = 0; j < 8; ++j) EXPECT_EQ(got[j], expected[j]) << j;
  // Along a row, with a step of 0 (every position past start) and levels held to 0..31.
  const int32_t row = Object(6, 1, std::vector<uint16_t>(6, s5));
  Back(d5);
  ASSERT_EQ(omDraw::FadeGradient(0, 0, -7, 10, 40, 0, 2, 0, row, 0, 0, 6, 1), 1);
  const std::vector<uint16_t> r = BackRect(0, 0, 6, 1);
  EXPECT_EQ(r[2], P565(25, 30, 11));
  EXPECT_EQ(r[3], P565(24, 28, 11));
  EXPECT_EQ(r[5], P565(22, 28, 11));
}

TEST_F(Gradients, StartPastTheRectangleBehavesLikeTheOneFactorTwin) {
  const int32_t n = Object(5, 4, std::vector<uint16_t>(20, S));
  Back(D);
  ASSERT_EQ(omDraw::AlphaGradient(0, 0, 0.25f, 0.5f, 0.75f, 0, 5, 1, n, 0, 0, 5, 4), 1);
  ASSERT_EQ(omDraw::FadeGradient(0, 10, 31, 0, 16, 1, 4, 1, n, 0, 0, 5, 4), 1);
  for (uint16_t p : BackRect(0, 0, 5, 4)) EXPECT_EQ(p, P565(12, 27, 15));
  const uint16_t fade = OnePixel(S, D, [](int32_t o) { return omDraw::FadeBlendRGB(10, 20, 31, 0, 16, o, 0, 0, 1, 1); });
  Back(D);
  ASSERT_EQ(omDraw::FadeGradient(0, 10, 31, 0, 16, 1, 4, 1, n, 0, 0, 5, 4), 1);
  for (uint16_t p : BackRect(0, 10, 5, 4)) EXPECT_EQ(p, fade);
}

TEST_F(Gradients, ClippingAtTheLeftMovesTheRampWithTheVisiblePart) {
  const int32_t n = Object(20, 1, std::vector<uint16_t>(20, GS));
  Back(GD);
  ASSERT_EQ(omDraw::AlphaGradient(0, 0, 0.0f, 0.0f, 0.0f, 0, 2, 1, n, 0, 0, 20, 1), 1);
  const std::vector<uint16_t> whole = BackRect(0, 0, 15, 1);
  Back(GD);
  ASSERT_EQ(omDraw::AlphaGradient(-5, 0, 0.0f, 0.0f, 0.0f, 0, 2, 1, n, 0, 0, 20, 1), 1);
  EXPECT_EQ(BackRect(0, 0, 15, 1), whole);
}

}  // namespace
