// Light and colour effects: additive and subtractive light in 5-bit channels,
// channel masks, float brightness scaling, darkening levels and grey, on
// mid-range pixels of both operands and both 16-bit formats.
#include <gtest/gtest.h>

#include "effects/effect_fixture.h"
#include "om/effects.h"

using effecttest::P555;
using effecttest::P565;

namespace {

class Light : public effecttest::EffectTest {};

// 5-bit: S (21, 20, 11), D (9, 6, 27), E (25, 25, 27).
constexpr uint16_t S = P565(21, 41, 11), D = P565(9, 13, 27), E = P565(25, 51, 27);
constexpr uint16_t S5 = P555(21, 20, 11), D5 = P555(9, 6, 27), E5 = P555(25, 25, 27);

TEST_F(Light, AddBlendAddsFiveBitChannelsAndSaturates) {
  auto add = [](int32_t n) { return omDraw::AddBlend(10, 20, n, 0, 0, 1, 1); };
  EXPECT_EQ(OnePixel(S, D, add), P565(30, 52, 31));
  EXPECT_EQ(OnePixel(P565(31, 0, 0), P565(16, 32, 16), add), P565(31, 32, 16));
  Start(15);
  EXPECT_EQ(OnePixel(S5, D5, add), P555(30, 26, 31));
}

TEST_F(Light, AddBlendLevelDimsTheSourceFirst) {
  auto level = [](float k) { return [k](int32_t n) { return omDraw::AddBlendLevel(10, 20, k, n, 0, 0, 1, 1); }; };
  EXPECT_EQ(OnePixel(S, D, level(0.5f)), P565(15, 22, 27));  // R = 15
  EXPECT_EQ(OnePixel(P565(31, 63, 31), 0, level(0.5f)), P565(16, 32, 16));
  EXPECT_EQ(OnePixel(S, D, level(1.0f)), P565(30, 52, 31));
  EXPECT_EQ(OnePixel(S, D, level(0.0f)), P565(9, 12, 27));   // the destination in 5-bit precision
  EXPECT_EQ(OnePixel(S, D, level(0.3f)), P565(9, 12, 27));   // R = trunc(31 - 9.3) = 21: only red 21 would add, and adds 0
  EXPECT_EQ(OnePixel(P565(25, 50, 30), D, level(0.3f)), P565(13, 20, 31));
  // Factors held to 0.0..1.0 before they choose the table's level.
  EXPECT_EQ(OnePixel(S, D, level(2.0f)), P565(30, 52, 31));
  EXPECT_EQ(OnePixel(S, D, level(-1.0f)), P565(9, 12, 27));
  Start(15);
  EXPECT_EQ(OnePixel(S5, D5, level(0.5f)), P555(15, 11, 27));
}

// R = trunc(31 - k × 31) in double: 1e-9 gives 30 where a float sum would
// round to 31; 0.3 gives 21 (not 22 rounded). Source (31, 24, 17) over
// (3, 5, 8) in 5 bits tells each R apart in every channel.
TEST_F(Light, AddBlendLevelChoosesItsLevelInDoubleAndTruncates) {
  const uint16_t s = P565(31, 49, 17), d = P565(3, 10, 8);
  struct Case {
    float k;
    uint16_t want;
  };
  const Case cases[] = {
      {1e-9f, P565(4, 10, 8)},    // R 30: only red passes the level, by 1
      {0.3f, P565(13, 16, 8)},    // R 21
      {0.5f, P565(19, 28, 10)},   // R 15
      {0.0f, P565(3, 10, 8)},     // R 31
      {1.0f, P565(31, 58, 25)},   // R 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OnePixel(s, d, [&](int32_t n) { return omDraw::AddBlendLevel(10, 20, c.k, n, 0, 0, 1, 1); }), c.want)
        << "k " << c.k;
  }
}

TEST_F(Light, SubBlendTakesTheSourceRedFromEveryChannel) {
  auto sub = [](int32_t n) { return omDraw::SubBlend(10, 20, n, 0, 0, 1, 1); };
  EXPECT_EQ(OnePixel(P565(10, 63, 31), P565(20, 10, 31), sub), P565(10, 0, 21));
  EXPECT_EQ(OnePixel(S, E, sub), P565(4, 8, 6));  // channel by channel it would be (4, 5, 16)
  Start(15);
  EXPECT_EQ(OnePixel(S5, E5, sub), P555(4, 4, 6));
}

TEST_F(Light, MaskChannelsKeepsTheChosenNativeChannels) {
  auto mask = [](int32_t r, int32_t g, int32_t b) {
    return [=](int32_t n) { return omDraw::MaskChannels(10, 20, r, g, b, n, 0, 0, 1, 1); };
  };
  EXPECT_EQ(OnePixel(S, D, mask(1, 0, 7)), P565(21, 0, 11));
  EXPECT_EQ(OnePixel(S, D, mask(0, -1, 0)), P565(0, 41, 0));  // green keeps its lowest bit
  EXPECT_EQ(OnePixel(S, D, mask(0, 0, 0)), 0);
  Start(15);
  EXPECT_EQ(OnePixel(S5, D5, mask(0, 1, 1)), P555(0, 20, 11));
}

TEST_F(Light, ScaleBrightMultipliesNativeChannelsInDouble) {
  auto scale = [](float k) { return [k](int32_t n) { return omDraw::ScaleBright(10, 20, k, n, 0, 0, 1, 1); }; };
  EXPECT_EQ(OnePixel(S, D, scale(1.0f)), S);
  EXPECT_EQ(OnePixel(P565(31, 63, 31), D, scale(0.5f)), P565(15, 31, 15));
  EXPECT_EQ(OnePixel(S, D, scale(0.5f)), P565(10, 20, 5));
  // 0.04f is a little above 0.04: 25 × it and 50 × it fall below 1 and 2 in
  // double, but round up to them in float.
  EXPECT_EQ(OnePixel(P565(25, 50, 25), D, scale(0.04f)), P565(0, 1, 0));
  auto rgb = [](float r, float g, float b) {
    return [=](int32_t n) { return omDraw::ScaleBrightRGB(10, 20, r, g, b, n, 0, 0, 1, 1); };
  };
  EXPECT_EQ(OnePixel(S, D, rgb(0.3f, 0.7f, 0.9f)), P565(6, 28, 9));
  // Held to 0.0..1.0: no spill into the neighbouring channel.
  EXPECT_EQ(OnePixel(S, D, rgb(3.0f, -1.0f, 0.5f)), P565(21, 0, 5));
  Start(15);
  EXPECT_EQ(OnePixel(S5, D5, rgb(0.3f, 0.7f, 0.9f)), P555(6, 13, 9));  // 20 × 0.7f is just below 14
}

TEST_F(Light, DarkenLowersFiveBitChannelsByThirtyOneLessTheLevel) {
  auto darken = [](int32_t level) { return [level](int32_t n) { return omDraw::Darken(10, 20, level, n, 0, 0, 1, 1); }; };
  EXPECT_EQ(OnePixel(S, D, darken(20)), P565(10, 18, 0));
  EXPECT_EQ(OnePixel(P565(31, 10, 5), D, darken(20)), P565(20, 0, 0));
  EXPECT_EQ(OnePixel(S, D, darken(31)), P565(21, 40, 11));
  EXPECT_EQ(OnePixel(S, D, darken(0)), 0);
  EXPECT_EQ(OnePixel(S, D, darken(99)), P565(21, 40, 11));
  EXPECT_EQ(OnePixel(S, D, darken(-4)), 0);
  auto rgb = [](int32_t r, int32_t g, int32_t b) {
    return [=](int32_t n) { return omDraw::DarkenRGB(10, 20, r, g, b, n, 0, 0, 1, 1); };
  };
  EXPECT_EQ(OnePixel(S, D, rgb(31, 20, 5)), P565(21, 18, 0));
  EXPECT_EQ(OnePixel(S, D, rgb(40, -3, 25)), P565(21, 0, 5));
  Start(15);
  EXPECT_EQ(OnePixel(S5, D5, rgb(31, 20, 5)), P555(21, 9, 0));
}

TEST_F(Light, GreyBltAveragesFiveBitChannels) {
  auto grey = [](int32_t n) { return omDraw::GreyBlt(10, 20, n, 0, 0, 1, 1); };
  EXPECT_EQ(OnePixel(S, D, grey), P565(17, 34, 17));  // (21 + 20 + 11) / 3
  EXPECT_EQ(OnePixel(P565(31, 0, 0), D, grey), P565(10, 20, 10));
  EXPECT_EQ(OnePixel(0xFFFF, D, grey), P565(31, 62, 31));
  Start(15);
  EXPECT_EQ(OnePixel(S5, D5, grey), P555(17, 17, 17));
  EXPECT_EQ(OnePixel(0x7FFF, D5, grey), 0x7FFF);
}

}  // namespace
