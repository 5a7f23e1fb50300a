#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

#include "display/display_fixture.h"
#include "effects/surface_pixels.h"

using displaytest::DisplayTest;
using effecttest::Back;
using effecttest::FillBack;
using effecttest::MakeObject;

namespace {

TunnelCell Cell(int32_t i, int32_t j) { return TunnelMap[static_cast<size_t>(i) * TunnelSizes.gridW + j]; }

std::vector<TunnelCell> MapCopy() {
  const size_t n = static_cast<size_t>(TunnelSizes.gridW) * TunnelSizes.gridH;
  return std::vector<TunnelCell>(TunnelMap, TunnelMap + n);
}

bool SameMaps(const std::vector<TunnelCell>& a, const std::vector<TunnelCell>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].u != b[i].u || a[i].v != b[i].v) return false;
  return true;
}

class TunnelMapTest : public ::testing::Test {
 protected:
  void SetUp() override { TunnelSizes = {}; }
};

// (row, column) -> expected (u, v) on a 256 × 256 texture, 320 × 240 grid,
// centre (160, 120), view 8. The centre's distance to the origin is 200 and
// T = 256 / (2 tan(π / 16)).
struct CellCase {
  int32_t i, j, u, v;
};

TEST_F(TunnelMapTest, EachDistanceKindGivesItsRows) {
  const std::vector<std::vector<CellCase>> expected = {
      // 0 circle: right 10 -> v 382 mod 256; up 20; a cell off the axes
      {{120, 170, 0, 126}, {120, 150, 128, 126}, {100, 160, 192, 180}, {90, 190, 224, 74}, {130, 175, 23, 202}},
      // 1 square: max(|dx|, |dy|)
      {{120, 170, 0, 126}, {90, 190, 224, 113}, {130, 175, 23, 248}, {239, 319, 26, 5}},
      // 2 diamond: (|dx| + |dy|) / 2, integer division
      {{120, 170, 0, 16}, {100, 160, 192, 126}, {130, 175, 23, 59}, {239, 319, 26, 8}},
      // 3 cross: min(|dx|, |dy|), 0 on the axes (no row: 0)
      {{120, 170, 0, 0}, {90, 190, 224, 113}, {130, 175, 23, 126}},
      // 4 vertical stripes, 5 horizontal stripes
      {{120, 170, 0, 126}, {100, 160, 192, 0}, {130, 175, 23, 248}},
      {{120, 170, 0, 0}, {100, 160, 192, 180}, {130, 175, 23, 126}},
      // 6 flat: the centre's x
      {{120, 170, 0, 5}, {0, 0, 155, 5}, {239, 319, 26, 5}},
  };
  for (int32_t kind = 0; kind < 7; ++kind) {
    omDraw::BuildTunnelMap(256, 256, 320, 240, -1, -1, -1, 0, kind, 0);
    for (const CellCase& c : expected[kind]) {
      EXPECT_EQ(Cell(c.i, c.j).u, c.u) << "distance " << kind << " cell " << c.i << "," << c.j;
      EXPECT_EQ(Cell(c.i, c.j).v, c.v) << "distance " << kind << " cell " << c.i << "," << c.j;
    }
  }
}

TEST_F(TunnelMapTest, EachDepthKindGivesItsRows) {
  const std::vector<std::vector<CellCase>> expected = {
      {{120, 170, 0, 126}, {100, 160, 192, 180}},
      // 1: T / ((|dy| + 1) / 10): a divisor of 0 within 8 rows of the centre (no row: 0)
      {{120, 170, 0, 0}, {100, 160, 192, 79}, {90, 190, 224, 28}, {130, 175, 23, 95}},
      {{120, 170, 0, 194}, {100, 160, 192, 0}, {90, 190, 224, 28}},
      {{120, 170, 0, 198}, {100, 160, 192, 33}, {90, 190, 224, 79}, {130, 175, 23, 177}},
      {{120, 170, 0, 141}, {100, 160, 192, 67}, {130, 175, 23, 29}},
      {{120, 170, 0, 0}, {90, 190, 224, 79}, {130, 175, 23, 137}},
  };
  for (int32_t kind = 0; kind < 6; ++kind) {
    omDraw::BuildTunnelMap(256, 256, 320, 240, -1, -1, -1, 0, 0, kind);
    for (const CellCase& c : expected[kind]) {
      EXPECT_EQ(Cell(c.i, c.j).u, c.u) << "depth " << kind << " cell " << c.i << "," << c.j;
      EXPECT_EQ(Cell(c.i, c.j).v, c.v) << "depth " << kind << " cell " << c.i << "," << c.j;
    }
  }
}

TEST_F(TunnelMapTest, RaysShareAColumnAndCirclesShareARow) {
  omDraw::BuildTunnelMap(256, 256, 320, 240, 160, 120, 8, 0, 0, 0);
  EXPECT_EQ(TunnelSizes.texW, 256);
  EXPECT_EQ(TunnelSizes.gridH, 240);
  for (int32_t r = 1; r < 100; ++r) {
    ASSERT_EQ(Cell(120 + r, 160 + r).u, Cell(121, 161).u) << "diagonal ray, step " << r;
    ASSERT_EQ(Cell(120, 160 + r).v, Cell(120 - r, 160).v) << "distance " << r;
    ASSERT_EQ(Cell(120, 160 + r).v, Cell(120 + r, 160).v) << "distance " << r;
  }
  // One turn spans the texture: right 0, down a quarter, left half, up three quarters.
  EXPECT_EQ(Cell(120, 200).u, 0);
  EXPECT_EQ(Cell(160, 160).u, 64);
  EXPECT_EQ(Cell(120, 100).u, 128);
  EXPECT_EQ(Cell(80, 160).u, 192);
  EXPECT_EQ(Cell(120, 160).v, 0) << "the centre cell has no row of its own";
}

TEST_F(TunnelMapTest, MotionsMoveTheCentreRowByRowOrColumnByColumn) {
  // 64 × 256 texture, 16 × 8 grid. The flat kind (I = cx) shows where the
  // centre's x was; the circular one shows both coordinates.
  struct MotionCase {
    int32_t motion;
    std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> flat, circle;  // i, j, u, v
  };
  const std::vector<MotionCase> cases = {
      {1, {{0, 0, 40, 6}, {3, 7, 40, 2}, {7, 15, 8, 0}}, {{0, 5, 44, 7}, {3, 7, 40, 107}, {7, 15, 8, 253}}},
      {2, {{0, 5, 39, 1}, {3, 7, 40, 2}, {7, 15, 2, 0}}, {{0, 5, 39, 13}, {3, 7, 40, 107}, {7, 15, 2, 242}}},
      {3, {{3, 7, 35, 1}, {7, 15, 4, 2}, {5, 2, 30, 1}}, {{0, 5, 36, 8}, {3, 7, 35, 29}, {5, 2, 30, 6}}},
      {4, {{0, 0, 46, 62}, {3, 7, 61, 8}, {5, 2, 29, 4}}, {{0, 5, 56, 251}, {3, 7, 61, 15}, {5, 2, 29, 15}}},
  };
  for (const MotionCase& m : cases) {
    omDraw::BuildTunnelMap(64, 256, 16, 8, -1, -1, -1, m.motion, 6, 0);
    for (auto [i, j, u, v] : m.flat) {
      EXPECT_EQ(Cell(i, j).u, u) << "motion " << m.motion << " cell " << i << "," << j;
      EXPECT_EQ(Cell(i, j).v, v) << "motion " << m.motion << " cell " << i << "," << j;
    }
    omDraw::BuildTunnelMap(64, 256, 16, 8, -1, -1, -1, m.motion, 0, 0);
    for (auto [i, j, u, v] : m.circle) {
      EXPECT_EQ(Cell(i, j).u, u) << "motion " << m.motion << " cell " << i << "," << j;
      EXPECT_EQ(Cell(i, j).v, v) << "motion " << m.motion << " cell " << i << "," << j;
    }
  }
}

TEST_F(TunnelMapTest, ViewDefaultsAndTheNarrowestView) {
  omDraw::BuildTunnelMap(128, 128, 64, 48, -1, -1, -1, 0, 0, 0);
  const auto byDefault = MapCopy();
  omDraw::BuildTunnelMap(128, 128, 64, 48, -1, -1, 8, 0, 0, 0);
  EXPECT_TRUE(SameMaps(byDefault, MapCopy()));
  omDraw::BuildTunnelMap(128, 128, 64, 48, -1, -1, 1, 0, 0, 0);
  const auto one = MapCopy();
  omDraw::BuildTunnelMap(128, 128, 64, 48, -1, -1, 2, 0, 0, 0);
  EXPECT_TRUE(SameMaps(one, MapCopy()));
  EXPECT_FALSE(SameMaps(one, byDefault)) << "the view changes the depth";
  // The middle of a 640 × 480 grid is (320, 240).
  omDraw::BuildTunnelMap(256, 256, 640, 480, -1, -1, -1, 0, 0, 0);
  EXPECT_EQ(Cell(240, 321).u, 0);
  EXPECT_EQ(Cell(240, 319).u, 128);
  EXPECT_EQ(Cell(239, 320).u, 192);
}

TEST_F(TunnelMapTest, GridsTexturesAndCentresThatDoNotFitAreRefused) {
  omDraw::BuildTunnelMap(64, 64, 16, 8, -1, -1, -1, 0, 0, 0);
  const auto before = MapCopy();
  const TunnelSizesRecord sizes = TunnelSizes;
  const std::vector<std::array<int32_t, 6>> refused = {
      // texW, texH, gridW, gridH, cx, cy
      {0, 64, 16, 8, -1, -1},    {64, 0, 16, 8, -1, -1},      {32768, 64, 16, 8, -1, -1},
      {64, 64, 0, 8, -1, -1},    {64, 64, 16, 0, -1, -1},     {64, 64, 641, 480, -1, -1},
      {64, 64, 307201, 1, -1, -1}, {64, 64, 65536, 65536, -1, -1},
  };
  for (const auto& r : refused) {
    omDraw::BuildTunnelMap(r[0], r[1], r[2], r[3], r[4], r[5], -1, 0, 0, 0);
    EXPECT_EQ(TunnelSizes.gridW, sizes.gridW) << r[0] << " " << r[1] << " " << r[2] << " " << r[3];
    EXPECT_TRUE(SameMaps(before, MapCopy()));
  }
  // The largest grid, a one-row grid of the same size, and a centre on the far edges are built.
  // The grid refusal is the only one: a centre anywhere is built around (see below).
  omDraw::BuildTunnelMap(64, 64, 640, 480, 640, 480, -1, 0, 0, 0);
  EXPECT_EQ(TunnelSizes.gridW, 640);
  omDraw::BuildTunnelMap(64, 64, 307200, 1, 0, 0, -1, 0, 0, 0);
  EXPECT_EQ(TunnelSizes.gridW, 307200);
  EXPECT_EQ(Cell(0, 307199).u, 0);
  // dx² = 307199² does not fit 32 bits: v = trunc(-J) with J = T / 32 = 5.03, wrapped.
  EXPECT_EQ(Cell(0, 307199).v, 59);
}

// A centre outside the grid is part of the design's map (it overflows
// nothing): every cell follows the formulas from that centre, here written out
// for the circle at depth 0 on a 64 × 48 texture.
TEST_F(TunnelMapTest, CentresOutsideTheGridAreBuiltAroundLikeAnyOther) {
  const std::vector<std::pair<int32_t, int32_t>> centres = {
      {17, 4}, {8, 9}, {-2, 4}, {-50, 300}, {1000000, -3}, {-2000000000, 2000000000}, {INT32_MIN, INT32_MIN}};
  const double T = 48 / (2.0 * std::tan(3.141592653589793 / 8 / 2));
  const float J = static_cast<float>(T / 32);
  for (auto [cx, cy] : centres) {
    SCOPED_TRACE(testing::Message() << "centre " << cx << "," << cy);
    omDraw::BuildTunnelMap(64, 48, 16, 8, cx, cy, -1, 0, 0, 0);
    ASSERT_EQ(TunnelSizes.gridW, 16);
    const double centre = std::sqrt(static_cast<double>(cx) * cx + static_cast<double>(cy) * cy);
    for (int32_t i = 0; i < 8; ++i)
      for (int32_t j = 0; j < 16; ++j) {
        const double dx = static_cast<double>(j) - cx, dy = static_cast<double>(i) - cy;
        const float I = static_cast<float>(std::sqrt(dx * dx + dy * dy));
        int64_t u = static_cast<int64_t>(std::atan2(dy, dx) * (64 / (2 * 3.141592653589793)));
        const double v = std::trunc((centre - I) * J / I);
        int64_t vi = std::fabs(v) < 2147483648.0 ? static_cast<int64_t>(v) : 0;
        u = (u % 64 + 64) % 64;
        vi = (vi % 48 + 48) % 48;
        ASSERT_EQ(Cell(i, j).u, u) << "cell " << i << "," << j;
        ASSERT_EQ(Cell(i, j).v, vi) << "cell " << i << "," << j;
      }
  }
}

class DrawTunnelTest : public DisplayTest {};

TEST_F(DrawTunnelTest, ScrollOffsetsWrapIntoTheTexture) {
  // A 16 × 8 texture whose texel names (u, v), with one texel of value 0.
  const int32_t tex = MakeObject(20, 10, [](int32_t x, int32_t y) {
    return static_cast<uint16_t>(x == 3 && y == 2 ? 0 : (y << 8) | x | 0x8000);
  });
  omDraw::BuildTunnelMap(16, 8, 24, 12, -1, -1, -1, 0, 0, 0);
  const auto map = MapCopy();
  struct Scroll {
    int32_t du, dv;
  };
  const Scroll scrolls[] = {{0, 0}, {5, 3}, {-1, -1}, {-17, 9}, {INT32_MAX, INT32_MIN}, {INT32_MIN, INT32_MAX}};
  for (const Scroll& s : scrolls) {
    FillBack(0x1234);
    ASSERT_EQ(omDraw::DrawTunnel(100, 50, s.du, s.dv, tex), 1);
    const auto back = Back();
    const int64_t du = ((static_cast<int64_t>(s.du) % 16) + 16) % 16, dv = ((static_cast<int64_t>(s.dv) % 8) + 8) % 8;
    for (int32_t i = 0; i < 12; ++i)
      for (int32_t j = 0; j < 24; ++j) {
        const TunnelCell c = map[static_cast<size_t>(i) * 24 + j];
        const int32_t u = static_cast<int32_t>((c.u + du) % 16), v = static_cast<int32_t>((c.v + dv) % 8);
        const uint16_t want = u == 3 && v == 2 ? 0 : static_cast<uint16_t>((v << 8) | u | 0x8000);
        ASSERT_EQ(back(100 + j, 50 + i), want) << "scroll " << s.du << "," << s.dv << " cell " << i << "," << j;
      }
    EXPECT_EQ(back(99, 50), 0x1234);
    EXPECT_EQ(back(124, 61), 0x1234);
    EXPECT_EQ(back(100, 62), 0x1234);
  }
  // Growing dv by one moves every cell's row by one.
  ASSERT_EQ(omDraw::DrawTunnel(0, 0, 0, 6, tex), 1);
  const auto a = Back();
  ASSERT_EQ(omDraw::DrawTunnel(0, 0, 0, 7, tex), 1);
  const auto b = Back();
  for (int32_t i = 0; i < 12; ++i)
    for (int32_t j = 0; j < 24; ++j) {
      const uint16_t pa = a(j, i), pb = b(j, i);
      if (pa == 0 || pb == 0) continue;
      EXPECT_EQ((pb >> 8 & 7), ((pa >> 8 & 7) + 1) % 8);
    }
}

TEST_F(DrawTunnelTest, TextureLargerThanTheObjectAndGridsOffTheScreen) {
  const int32_t small = MakeObject(15, 8, [](int32_t, int32_t) { return uint16_t{0x4321}; });
  omDraw::BuildTunnelMap(16, 8, 24, 12, -1, -1, -1, 0, 0, 0);
  FillBack(0x1111);
  const auto before = Back();
  EXPECT_EQ(omDraw::DrawTunnel(0, 0, 0, 0, small), 1);
  EXPECT_EQ(Back(), before) << "a texture wider than the object is not read";

  const int32_t tex = MakeObject(16, 8, [](int32_t x, int32_t y) { return static_cast<uint16_t>(1 + x + 16 * y); });
  // The grid hangs over every edge of the back buffer: only the part on it is drawn.
  EXPECT_EQ(omDraw::DrawTunnel(630, 475, 0, 0, tex), 1);
  EXPECT_EQ(omDraw::DrawTunnel(-20, -10, 0, 0, tex), 1);
  EXPECT_EQ(omDraw::DrawTunnel(INT32_MAX, INT32_MIN, 0, 0, tex), 1);
  const auto back = Back();
  const TunnelCell c = Cell(2, 1);  // lands at (630 + 1, 475 + 2)
  EXPECT_EQ(back(631, 477), 1 + c.u + 16 * c.v);
  const TunnelCell d = Cell(11, 23);  // lands at (-20 + 23, -10 + 11)
  EXPECT_EQ(back(3, 1), 1 + d.u + 16 * d.v);

  // No map yet: nothing drawn. A failed lock: 0.
  TunnelSizes = {};
  FillBack(0x2222);
  EXPECT_EQ(omDraw::DrawTunnel(0, 0, 0, 0, tex), 1);
  EXPECT_EQ(Back()(0, 0), 0x2222);
  omDraw::BuildTunnelMap(16, 8, 24, 12, -1, -1, -1, 0, 0, 0);
  plat::test::FailDisplayCall(plat::test::DisplayCall::Lock, 1);
  EXPECT_EQ(omDraw::DrawTunnel(0, 0, 0, 0, tex), 0);
  EXPECT_EQ(Back()(0, 0), 0x2222);
}

}  // namespace
