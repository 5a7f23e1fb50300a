// The vector loops' arithmetic against the tables it stands for, over every
// index of each table, on both 16-bit formats.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "display/display_fixture.h"
#include "pixels/channel_math.h"

namespace {

class ChannelMath : public displaytest::DisplayTest, public ::testing::WithParamInterface<int32_t> {
 protected:
  void SetUp() override { Start(GetParam()); }
};

TEST_P(ChannelMath, SplitMatchesPixelSplitTableForEveryValue) {
  const pixels::Format16 f = pixels::CurrentFormat16();
  for (uint32_t p = 0; p < 65536; ++p) {
    const pixels::Split5 a = pixels::SplitPixel(static_cast<uint16_t>(p), f);
    const PixelSplit t = PixelSplitTable[p];
    ASSERT_EQ(a.red, t.red) << p;
    ASSERT_EQ(a.green, t.green) << p;
    ASSERT_EQ(a.blue, t.blue) << p;
    ASSERT_EQ(pixels::Pack5(a.red, a.green, a.blue, f),
              (t.red << ScreenState.Red5Shift) | (t.green << ScreenState.Green5Shift) | (t.blue << ScreenState.Blue5Shift));
  }
}

TEST_P(ChannelMath, FadeAddAndSubMatchTheirTablesForEveryIndex) {
  const uint16_t shift[3] = {ScreenState.Red5Shift, ScreenState.Green5Shift, ScreenState.Blue5Shift};
  for (uint16_t q = 0; q < 3; ++q)
    for (uint16_t J = 0; J < 32; ++J)
      for (uint16_t L = 0; L < 32; ++L) {
        for (uint16_t R = 0; R < 32; ++R) {
          const int32_t at = q * 32768 + R * 1024 + J * 32 + L;
          ASSERT_EQ(pixels::FadeChannel(R, J, L) << shift[q], FadeTable[at]) << q << ' ' << R << ' ' << J << ' ' << L;
          ASSERT_EQ(pixels::AddChannel(R, J, L) << shift[q], AddTable[at]) << q << ' ' << R << ' ' << J << ' ' << L;
        }
        ASSERT_EQ(pixels::SubChannel(J, L) << shift[q], SubTable[q * 1024 + J * 32 + L]);
      }
}

TEST_P(ChannelMath, GreyMatchesGreyTable) {
  for (uint16_t s = 0; s < GreyTableSize; ++s) ASSERT_EQ(pixels::GreyOf(s), GreyTable[s]) << s;
}

INSTANTIATE_TEST_SUITE_P(Formats, ChannelMath, ::testing::Values(16, 15),
                         [](const auto& info) { return info.param == 16 ? "Rgb565" : "Rgb555"; });

TEST(ChannelDivision, BlurDividerIsExactForEveryWindowAndSum) {
  for (uint32_t n = 1; n <= 45; ++n) {
    const pixels::BlurDivider divide(n * n);
    for (uint32_t sum = 0; sum <= 31 * n * n; ++sum)
      ASSERT_EQ(divide(static_cast<uint16_t>(sum)), sum / (n * n)) << n << ' ' << sum;
  }
}

template <int32_t N>
void ExpectSmallBlurDivideExact() {
  for (uint32_t sum = 0; sum <= 31u * N * N; ++sum)
    ASSERT_EQ(pixels::SmallBlurDivide<N>(static_cast<uint16_t>(sum)), sum / (N * N)) << N << ' ' << sum;
}

TEST(ChannelDivision, SixteenBitBlurDivisionIsExactForTheSmallWindows) {
  ExpectSmallBlurDivideExact<1>();
  ExpectSmallBlurDivideExact<2>();
  ExpectSmallBlurDivideExact<3>();
  ExpectSmallBlurDivideExact<4>();
  ExpectSmallBlurDivideExact<5>();
  ExpectSmallBlurDivideExact<6>();
}

TEST(ChannelDivision, SmallDivisionIsExactForEveryCount) {
  for (uint16_t count = 1; count <= 5; ++count)
    for (uint16_t sum = 0; sum <= 31 * count; ++sum) ASSERT_EQ(pixels::DivideSmall(sum, count), sum / count);
}

// The blends' weights for a factor a: b = 1 - a as a float, both widened.
pixels::MixWeight WeightsOf(float a) { return {a, 1.0f - a}; }

TEST(ChannelMix, WholeNumberWeightsGiveTheDoubleResultForEveryChannelPair) {
  std::vector<float> factors = {0.0f, 1.0f, 0.5f, 0.125f, 0.875f, 0.3f, 0.7f, 0.1f, 0.9f, 0.99999994f};
  for (float edge : {0.125f, 0.875f}) {
    factors.push_back(std::nextafter(edge, 0.0f));
    factors.push_back(std::nextafter(edge, 1.0f));
  }
  uint32_t state = 5;
  for (int32_t i = 0; i < 300; ++i) {
    state = state * 1664525u + 1013904223u;
    factors.push_back(static_cast<float>(state >> 8) / 16777216.0f);
  }
  int32_t fixed = 0;
  for (float a : factors) {
    // The plain weights and a gradient's weights after a few advances of 1/32.
    for (const pixels::MixWeight w : {WeightsOf(a), pixels::MixWeight{1.0f - (a - 0.09375f), a - 0.09375f}}) {
      if (w.dest < 0.0) continue;
      const std::optional<pixels::FixedMixWeight> x = pixels::FixedOf(w);
      const bool inside = w.source >= 0.125 && w.dest >= 0.125;
      if (inside) {
        EXPECT_TRUE(x) << a;  // every factor of 0.125..0.875 takes the whole-number path
      }
      if (!x) continue;
      ++fixed;
      for (uint16_t s = 0; s < 64; ++s)
        for (uint16_t d = 0; d < 64; ++d) ASSERT_EQ(pixels::Mix(s, d, *x), pixels::Mix(s, d, w)) << a << ' ' << s << ' ' << d;
    }
  }
  EXPECT_GT(fixed, 300);
  EXPECT_FALSE(pixels::FixedOf(WeightsOf(0.003f)));  // its weights need more bits: the double path
}

TEST(ChannelLimits, FactorsAndLevelsAreHeldToTheirRanges) {
  EXPECT_EQ(pixels::ClampFactor(-0.25f), 0.0f);
  EXPECT_EQ(pixels::ClampFactor(1.5f), 1.0f);
  EXPECT_EQ(pixels::ClampFactor(0.375f), 0.375f);
  EXPECT_EQ(pixels::ClampFactor(std::numeric_limits<float>::quiet_NaN()), 0.0f);
  EXPECT_EQ(pixels::ClampLevel(-1), 0);
  EXPECT_EQ(pixels::ClampLevel(32), 31);
  EXPECT_EQ(pixels::ClampLevel(17), 17);
}

}  // namespace
