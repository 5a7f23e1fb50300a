#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <utility>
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

class RotateTest : public DisplayTest {
 protected:
  // An N × N object whose pixels name their position, with one black pixel at (2, 3).
  int32_t CodedObject(int32_t w, int32_t h) {
    return MakeObject(w, h, [](int32_t x, int32_t y) { return x == 2 && y == 3 ? uint16_t{0} : Coded(x, y); });
  }
  // Destination (x0 + i, y0 + j) shows source `from(i, j)` (nullopt: untouched).
  template <typename From>
  void ExpectMapping(int32_t x0, int32_t y0, int32_t w, int32_t h, int32_t sw, int32_t sh, From from,
                     const char* what) {
    const auto back = Back();
    for (int32_t j = 0; j < h; ++j)
      for (int32_t i = 0; i < w; ++i) {
        const std::optional<std::pair<int32_t, int32_t>> s = from(i, j);
        uint16_t want = Marker;
        if (s && s->first >= 0 && s->first < sw && s->second >= 0 && s->second < sh &&
            !(s->first == 2 && s->second == 3))
          want = Coded(s->first, s->second);
        ASSERT_EQ(back(x0 + i, y0 + j), want) << what << " at " << i << "," << j;
      }
  }
};

using Point = std::optional<std::pair<int32_t, int32_t>>;

TEST_F(RotateTest, RightAnglesAreTranspositions) {
  constexpr int32_t N = 8;
  const int32_t obj = CodedObject(N, N);
  struct Case {
    int32_t angle;
    Point (*from)(int32_t, int32_t);
  };
  const Case cases[] = {
      {0, [](int32_t i, int32_t j) -> Point { return {{i, j}}; }},
      {90, [](int32_t i, int32_t j) -> Point { return {{N - j, i}}; }},
      {180, [](int32_t i, int32_t j) -> Point { return {{N - i, N - j}}; }},
      {270, [](int32_t i, int32_t j) -> Point { return {{j, N - i}}; }},
      // Angles outside 0..359 are reduced modulo 360 first.
      {450, [](int32_t i, int32_t j) -> Point { return {{N - j, i}}; }},
      {-90, [](int32_t i, int32_t j) -> Point { return {{j, N - i}}; }},
      {-720, [](int32_t i, int32_t j) -> Point { return {{i, j}}; }},
  };
  for (const Case& c : cases) {
    FillBack(Marker);
    ASSERT_EQ(omDraw::RotateBlt(100, 50, 100 + N, 50 + N, c.angle, obj, 0, 0, N, N), 1);
    ExpectMapping(100, 50, N, N, N, N, c.from, "angle");
  }
}

TEST_F(RotateTest, ThirtyDegreesSamplesTheHandComputedPixels) {
  // sin 30 = 179 / 360 and cos 30 = 311 / 360 in the table; u / 360 truncates toward zero.
  const int32_t obj = CodedObject(10, 10);
  FillBack(Marker);
  ASSERT_EQ(omDraw::RotateBlt(200, 100, 210, 110, 30, obj, 0, 0, 10, 10), 1);
  const auto back = Back();
  struct Pixel {
    int32_t i, j, su, sv;  // su -1: untouched
  };
  const Pixel pixels[] = {
      {5, 5, 5, 5}, {3, 7, 2, 5}, {7, 2, 8, 3},
      {0, 1, 2, 0},  // v = -339: -0.94 truncates to row 0 (a floor would leave it untouched)
      {0, 7, 0, 4},  // u = -113 likewise
      {0, 0, -1, 0}, {9, 0, -1, 0}, {9, 9, -1, 0},  // (3, -1), (10, 2), (6, 10): outside the source
  };
  for (const Pixel& p : pixels)
    EXPECT_EQ(back(200 + p.i, 100 + p.j), p.su < 0 ? Marker : Coded(p.su, p.sv)) << p.i << "," << p.j;
}

TEST_F(RotateTest, ALargerRectangleCentresThePictureAndClippingNeverMovesTheSource) {
  const int32_t obj = CodedObject(6, 4);
  FillBack(Marker);
  ASSERT_EQ(omDraw::RotateBlt(10, 20, 22, 28, 0, obj, 0, 0, 6, 4), 1);
  ExpectMapping(10, 20, 12, 8, 6, 4, [](int32_t i, int32_t j) -> Point { return {{i - 3, j - 2}}; }, "centred");

  // The same call with the clip's left edge inside the rectangle: the visible part is unchanged.
  const int32_t big = CodedObject(10, 10);
  FillBack(Marker);
  ASSERT_EQ(omDraw::RotateBlt(100, 50, 110, 60, 30, big, 0, 0, 10, 10), 1);
  const auto whole = Back();
  FillBack(Marker);
  omDraw::SetClipRect(103, 52, 640, 58);
  ASSERT_EQ(omDraw::RotateBlt(100, 50, 110, 60, 30, big, 0, 0, 10, 10), 1);
  const auto clipped = Back();
  for (int32_t y = 50; y < 60; ++y)
    for (int32_t x = 100; x < 110; ++x)
      EXPECT_EQ(clipped(x, y), x >= 103 && y >= 52 && y < 58 ? whole(x, y) : Marker) << x << "," << y;

  // Wholly left of the clip: nothing is locked.
  const int32_t locks = plat::test::LockCount(true);
  EXPECT_EQ(omDraw::RotateBlt(60, 50, 100, 60, 30, big, 0, 0, 10, 10), 1);
  EXPECT_EQ(plat::test::LockCount(true), locks);
  omDraw::SetClipRect(0, 0, 640, 480);
  plat::test::FailDisplayCall(plat::test::DisplayCall::Lock, 1);
  EXPECT_EQ(omDraw::RotateBlt(100, 50, 110, 60, 30, big, 0, 0, 10, 10), 0);
}

TEST_F(RotateTest, ZoomTwoMakesTwoByTwoBlocksWithAWiderFirstRowAndColumn) {
  const int32_t obj = CodedObject(4, 4);
  FillBack(Marker);
  ASSERT_EQ(omDraw::RotateZoomBlt(300, 200, 312, 212, 0, 2.0f, obj, 0, 0, 4, 4), 1);
  // Centred on the zoomed size: ox = (12 - 8) / 2 = 2; (i - 2) / 2 truncates, so
  // -0.5 joins column 0, which becomes 3 pixels wide.
  const int32_t column[12] = {-1, 0, 0, 0, 1, 1, 2, 2, 3, 3, -1, -1};
  ExpectMapping(300, 200, 12, 12, 4, 4,
                [&](int32_t i, int32_t j) -> Point {
                  if (column[i] < 0 || column[j] < 0) return std::nullopt;
                  return {{column[i], column[j]}};
                },
                "zoom 2");
}

TEST_F(RotateTest, TilesMirrorAboutTheOriginAndRepeat) {
  const int32_t obj = CodedObject(6, 3);
  FillBack(Marker);
  ASSERT_EQ(omDraw::RotateTile(0, 0, 12, 6, 0, obj, 0, 0, 6, 3), 1);
  // ox = 3, oy = 1: column |i - 3| mod 6, row |j - 1| mod 3.
  const int32_t column[12] = {3, 2, 1, 0, 1, 2, 3, 4, 5, 0, 1, 2};
  const int32_t row[6] = {1, 0, 1, 2, 0, 1};
  ExpectMapping(0, 0, 12, 6, 6, 3, [&](int32_t i, int32_t j) -> Point { return {{column[i], row[j]}}; }, "tile");

  // The zoomed tile keeps the unzoomed anchor: ox = (12 - 4) / 2 = 4.
  const int32_t square = CodedObject(4, 4);
  FillBack(Marker);
  ASSERT_EQ(omDraw::RotateZoomTile(0, 0, 12, 4, 0, 2.0f, square, 0, 0, 4, 4), 1);
  const int32_t zoomed[12] = {2, 1, 1, 0, 0, 0, 1, 1, 2, 2, 3, 3};
  const int32_t zoomedRow[4] = {0, 0, 1, 1};
  ExpectMapping(0, 0, 12, 4, 4, 4, [&](int32_t i, int32_t j) -> Point { return {{zoomed[i], zoomedRow[j]}}; },
                "zoomed tile");
}

// A 5-6-5 pixel through 5-bit precision: green loses its lowest bit.
uint16_t FiveBit(uint16_t p) { return static_cast<uint16_t>(p & ~0x20u); }

TEST_F(RotateTest, RowZoomTileEqualsTheZoomedTileThroughFiveBitsAndTints) {
  const int32_t obj = MakeObject(40, 30, [](int32_t x, int32_t y) {
    return static_cast<uint16_t>(x % 7 == 3 ? 0 : 0x0841u * static_cast<uint32_t>(x + 1) + 0x20u * static_cast<uint32_t>(y));
  });
  FillBack(Marker);
  ASSERT_EQ(omDraw::RotateZoomTile(50, 60, 250, 210, 37, 1.5f, obj, 0, 0, 40, 30), 1);
  auto tile = Back();
  for (uint16_t& p : tile.pixels) p = p == Marker ? p : FiveBit(p);
  FillBack(Marker);
  ASSERT_EQ(omDraw::RowZoomTile(50, 60, 250, 210, 37, 1.5f, 0.0f, 1.5f, 0.0f, 1.0f, 1.0f, 1.0f, obj, 0, 0, 40, 30), 1);
  EXPECT_EQ(Back(), tile);

  // Each 5-bit component times its factor, truncated: (20, 20, 10) × (0.5, 0.25, 0.66)
  // gives (10, 5, 6); a factor above 1 is held at 1.
  const int32_t flat = MakeObject(8, 8, [](int32_t, int32_t) { return uint16_t{(20 << 11) | (40 << 5) | 10}; });
  FillBack(Marker);
  ASSERT_EQ(omDraw::RowZoomTile(0, 0, 8, 8, 0, 1.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0.25f, 0.66f, flat, 0, 0, 8, 8), 1);
  EXPECT_EQ(Back()(3, 3), (10 << 11) | (5 << 6) | 6);
  ASSERT_EQ(omDraw::RowZoomTile(0, 0, 8, 8, 0, 1.0f, 0.0f, 1.0f, 0.0f, 3.0f, 1.0f, -2.0f, flat, 0, 0, 8, 8), 1);
  EXPECT_EQ(Back()(3, 3), (20 << 11) | (20 << 6) | 0);
}

TEST_F(RotateTest, RowZoomAdvancesPerRowAndARowWithoutAUsableZoomDrawsNothing) {
  const int32_t obj = CodedObject(8, 8);
  auto at = [](int32_t x, int32_t y) { return FiveBit(Coded(x, y)); };
  FillBack(Marker);
  // Row j has zoomX = 1 + j: column i shows source column trunc(i / (1 + j)).
  ASSERT_EQ(omDraw::RowZoomTile(0, 0, 8, 8, 0, 1.0f, 1.0f, 1.0f, 0.0f, 1, 1, 1, obj, 0, 0, 8, 8), 1);
  auto back = Back();
  EXPECT_EQ(back(5, 0), at(5, 0));
  EXPECT_EQ(back(5, 1), at(2, 1));
  EXPECT_EQ(back(7, 3), at(1, 3));
  // Rows above the clip still advance the zoom: row 2 uses 3.
  FillBack(Marker);
  omDraw::SetClipRect(0, 2, 640, 480);
  ASSERT_EQ(omDraw::RowZoomTile(0, 0, 8, 8, 0, 1.0f, 1.0f, 1.0f, 0.0f, 1, 1, 1, obj, 0, 0, 8, 8), 1);
  back = Back();
  EXPECT_EQ(back(7, 2), at(2, 2));
  EXPECT_EQ(back(7, 1), Marker);
  omDraw::SetClipRect(0, 0, 640, 480);
  // 1, 0, -1: the zero row is left alone, the negative one mirrors back to the same columns.
  FillBack(Marker);
  ASSERT_EQ(omDraw::RowZoomTile(0, 0, 8, 8, 0, 1.0f, -1.0f, 1.0f, 0.0f, 1, 1, 1, obj, 0, 0, 8, 8), 1);
  back = Back();
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(back(i, 1), Marker);
  EXPECT_EQ(back(3, 2), at(3, 2));
  EXPECT_EQ(back(6, 0), at(6, 0));
}

TEST_F(RotateTest, ZoomsSourcesAndRectanglesOutsideTheFixedPointAreRefused) {
  const int32_t obj = CodedObject(8, 8);
  FillBack(Marker);
  const auto before = Back();
  const int32_t locks = plat::test::LockCount(true);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // 0 and NaN divide into nothing; a zoom of 1e-8 makes quotients near 2^33;
  // 2^27 makes the zoomed picture's side pass 2^30 in the centring.
  for (float zoom : {0.0f, -0.0f, nan, 1e-8f, -1e-8f}) {
    EXPECT_EQ(omDraw::RotateZoomBlt(0, 0, 8, 8, 10, zoom, obj, 0, 0, 8, 8), 1) << zoom;
    EXPECT_EQ(omDraw::RotateZoomTile(0, 0, 8, 8, 10, zoom, obj, 0, 0, 8, 8), 1) << zoom;
  }
  for (float zoom : {inf, -inf, 134217728.0f})
    EXPECT_EQ(omDraw::RotateZoomBlt(0, 0, 8, 8, 10, zoom, obj, 0, 0, 8, 8), 1) << zoom;
  EXPECT_EQ(plat::test::LockCount(true), locks) << "a refused zoom locks nothing";
  EXPECT_EQ(omDraw::RowZoomTile(0, 0, 8, 8, 10, 0.0f, 0.0f, 1.0f, 0.0f, 1, 1, 1, obj, 0, 0, 8, 8), 1);
  EXPECT_EQ(omDraw::RowZoomTile(0, 0, 8, 8, 10, 1.0f, 0.0f, nan, 0.0f, 1, 1, 1, obj, 0, 0, 8, 8), 1);
  // Empty source rectangles (a tile's remainder would divide by 0), sources
  // leaving the object, rectangles beyond 65536 pixels a side.
  EXPECT_EQ(omDraw::RotateTile(0, 0, 8, 8, 10, obj, 3, 0, 3, 8), 1);
  EXPECT_EQ(omDraw::RotateZoomTile(0, 0, 8, 8, 10, 1.0f, obj, 0, 5, 8, 5), 1);
  EXPECT_EQ(omDraw::RotateBlt(0, 0, 8, 8, 10, obj, 0, 0, 9, 8), 1);
  EXPECT_EQ(omDraw::RotateTile(0, 0, 8, 8, 10, obj, -1, 0, 8, 8), 1);
  EXPECT_EQ(omDraw::RotateTile(-100000, 0, 100, 8, 10, obj, 0, 0, 8, 8), 1);
  EXPECT_EQ(omDraw::RotateTile(INT32_MIN, 0, INT32_MAX, 8, 10, obj, 0, 0, 8, 8), 1);
  EXPECT_EQ(Back(), before);
  // A zoom below the fixed point's step still draws.
  EXPECT_EQ(omDraw::RotateZoomTile(0, 0, 8, 8, 10, 1.0f / 400.0f, obj, 0, 0, 8, 8), 1);
  EXPECT_NE(Back(), before);

  // A clip rectangle larger than the back buffer: the tile covers the buffer and nothing beyond it.
  omDraw::SetClipRect(-1000, -1000, 5000, 5000);
  EXPECT_EQ(omDraw::RotateTile(-1000, -1000, 5000, 5000, 45, obj, 0, 0, 8, 8), 1);
  EXPECT_EQ(omDraw::RotateZoomBlt(-1000, -1000, 5000, 5000, 300, 90.0f, obj, 0, 0, 8, 8), 1);
  const auto covered = Back();
  EXPECT_NE(covered(0, 0), Marker);
  EXPECT_NE(covered(639, 479), Marker);
}

TEST_F(RotateTest, TheTintPacksWithTheFiveBitShiftsOfA555Display) {
  Start(15);
  // (20, 20, 10) × (0.5, 0.25, 0.66) = (10, 5, 6), packed at 10, 5, 0; bit 15 splits to 0.
  const int32_t flat = MakeObject(16, 2, [](int32_t x, int32_t y) {
    return static_cast<uint16_t>((y == 1 && x == 3 ? 0x8000 : 0) | (20 << 10) | (20 << 5) | 10);
  });
  FillBack(Marker);
  ASSERT_EQ(omDraw::RowZoomTile(0, 0, 16, 2, 0, 1.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0.25f, 0.66f, flat, 0, 0, 16, 2), 1);
  const auto back = Back();
  for (int32_t x : {0, 3, 9, 15}) EXPECT_EQ(back(x, 0), (10 << 10) | (5 << 5) | 6) << x;
  EXPECT_EQ(back(3, 1), 0) << "a source pixel that is not 0 is written even when its tint is 0";
}

// The walk exactly as written: the whole destination rectangle, u and v
// advanced by C and S, integer divisions by 360, float quotients truncated.
struct Reference {
  int32_t kind;  // 0 blt, 1 tile, 2 zoom blt, 3 zoom tile, 4 row zoom tile
  float zoom, zoomStep;
};

void DrawReference(std::vector<uint16_t>& screen, const std::vector<uint16_t>& source, int32_t SW, int32_t SH,
                   int32_t dx1, int32_t dy1, int32_t W, int32_t H, int32_t angle, Reference r) {
  const int32_t S = SineTable[angle], C = SineTable[angle + 90];
  const int32_t hw = W >> 1, hh = H >> 1;
  int32_t ox = (W - SW) >> 1, oy = (H - SH) >> 1;
  if (r.kind == 2) {
    ox = (W - static_cast<int32_t>(SW * r.zoom)) >> 1;
    oy = (H - static_cast<int32_t>(SH * r.zoom)) >> 1;
  }
  int32_t uRow = hw * 360 - hw * C + hh * S, vRow = hh * 360 - hw * S - hh * C;
  float zoom = r.zoom;
  for (int32_t j = 0; j < H; ++j) {
    int32_t u = uRow, v = vRow;
    for (int32_t i = 0; i < W; ++i) {
      int32_t su = u / 360 - ox, sv = v / 360 - oy;
      if (r.kind >= 2) {
        su = static_cast<int32_t>(static_cast<float>(su) / zoom);
        sv = static_cast<int32_t>(static_cast<float>(sv) / zoom);
      }
      const bool tiled = r.kind == 1 || r.kind >= 3;
      if (tiled) {
        su = std::abs(su) % SW;
        sv = std::abs(sv) % SH;
      }
      const int32_t x = dx1 + i, y = dy1 + j;
      if (su >= 0 && su < SW && sv >= 0 && sv < SH && x >= 0 && x < 640 && y >= 0 && y < 480) {
        const uint16_t p = source[static_cast<size_t>(sv) * SW + su];
        if (p != 0) screen[static_cast<size_t>(y) * 640 + x] = r.kind == 4 ? FiveBit(p) : p;
      }
      u += C;
      v += S;
    }
    uRow -= S;
    vRow += C;
    zoom += r.zoomStep;
  }
}

TEST_F(RotateTest, WholeWalksMatchTheWalkAsWrittenOnPlainAndPaddedSurfaces) {
  for (bool padded : {false, true}) {
    Start(16, padded);
    constexpr int32_t SW = 53, SH = 37;
    std::vector<uint16_t> source(SW * SH);
    uint32_t state = 99;
    for (uint16_t& p : source) {
      state = state * 1664525u + 1013904223u;
      p = (state >> 8) % 10 < 3 ? 0 : static_cast<uint16_t>(state >> 16 | 1);
    }
    const int32_t obj = MakeObject(SW, SH, [&](int32_t x, int32_t y) { return source[static_cast<size_t>(y) * SW + x]; });
    const Reference refs[] = {{0, 1, 0}, {1, 1, 0}, {2, 1.7f, 0}, {2, 0.6f, 0}, {3, 1.7f, 0}, {3, 0.45f, 0}, {4, 0.8f, 0.01f}};
    for (int32_t angle : {37, 300, 90})
      for (const Reference& r : refs) {
        SCOPED_TRACE(testing::Message() << "padded " << padded << " angle " << angle << " kind " << r.kind);
        std::vector<uint16_t> want(640 * 480, Marker);
        DrawReference(want, source, SW, SH, -13, 7, 211, 157, angle, r);
        FillBack(Marker);
        const int32_t x2 = -13 + 211, y2 = 7 + 157;
        switch (r.kind) {
          case 0: ASSERT_EQ(omDraw::RotateBlt(-13, 7, x2, y2, angle, obj, 0, 0, SW, SH), 1); break;
          case 1: ASSERT_EQ(omDraw::RotateTile(-13, 7, x2, y2, angle, obj, 0, 0, SW, SH), 1); break;
          case 2: ASSERT_EQ(omDraw::RotateZoomBlt(-13, 7, x2, y2, angle, r.zoom, obj, 0, 0, SW, SH), 1); break;
          case 3: ASSERT_EQ(omDraw::RotateZoomTile(-13, 7, x2, y2, angle, r.zoom, obj, 0, 0, SW, SH), 1); break;
          default:
            ASSERT_EQ(omDraw::RowZoomTile(-13, 7, x2, y2, angle, r.zoom, r.zoomStep, r.zoom, r.zoomStep, 1, 1, 1, obj, 0,
                                          0, SW, SH),
                      1);
        }
        const auto back = Back();
        size_t wrong = 0;
        for (size_t i = 0; i < want.size(); ++i) wrong += back.pixels[i] != want[i];
        EXPECT_EQ(wrong, 0u);
      }
  }
}

}  // namespace

namespace {

// The tinted row tile against the plain zoomed tile of the same walk, every
// pixel put through PixelSplitTable and the factors as written: random
// pixels on both 16-bit formats (on 5-5-5 with bit 15 set too, which split to 0).
// The source rectangle's pixels of an object, row by row.
std::vector<uint16_t> Part(const std::vector<uint16_t>& object, int32_t objectW, int32_t sx1, int32_t sy1, int32_t SW,
                           int32_t SH) {
  std::vector<uint16_t> out;
  for (int32_t y = 0; y < SH; ++y)
    for (int32_t x = 0; x < SW; ++x) out.push_back(object[static_cast<size_t>(sy1 + y) * objectW + sx1 + x]);
  return out;
}

// The rotations as the walk is written, for shapes the big walks above do not
// reach: a source rectangle inside the object (the walk is based at its
// corner, the tiles repeat it alone), a destination smaller than the source by
// an odd count (the centring shifts toward minus infinity: (W - SW) >> 1 is -2
// for -3), and zooms far below and above 1 that overflow nothing.
TEST_F(RotateTest, SourceRectanglesCentringAndFarZoomsFollowTheWalk) {
  constexpr int32_t OW = 31, OH = 23;
  std::vector<uint16_t> object(OW * OH);
  uint32_t state = 4242;
  for (uint16_t& p : object) {
    state = state * 1664525u + 1013904223u;
    p = (state >> 8) % 10 < 2 ? 0 : static_cast<uint16_t>(state >> 16 | 1);
    if (p == Marker) p = 1;
  }
  const int32_t obj = MakeObject(OW, OH, [&](int32_t x, int32_t y) { return object[static_cast<size_t>(y) * OW + x]; });
  struct Case {
    const char* what;
    Reference r;
    int32_t angle, sx1, sy1, SW, SH, dx1, dy1, W, H;
  };
  const Case cases[] = {
      {"blt, rectangle inside", {0, 1, 0}, 33, 5, 3, 17, 13, 40, 30, 25, 21},
      {"tile, rectangle inside", {1, 1, 0}, 0, 7, 4, 9, 11, 40, 30, 41, 37},
      {"zoom tile, rectangle inside", {3, 1.4f, 0}, 250, 3, 6, 13, 9, 40, 30, 45, 33},
      {"row zoom, rectangle inside", {4, 0.7f, 0.02f}, 120, 11, 2, 15, 14, 40, 30, 38, 29},
      {"blt, three narrower and lower", {0, 1, 0}, 0, 0, 0, 17, 13, 40, 30, 14, 10},
      {"zoom blt, three narrower and lower", {2, 1.0f, 0}, 0, 2, 1, 17, 13, 40, 30, 14, 10},
      {"blt, five narrower, rotated", {0, 1, 0}, 71, 1, 1, 21, 19, 40, 30, 16, 14},
      {"zoom blt at 0.002", {2, 0.002f, 0}, 0, 10, 10, 4, 4, 100, 100, 12, 12},
      {"zoom blt at 20000", {2, 20000.0f, 0}, 0, 10, 10, 4, 4, 100, 100, 12, 12},
      {"zoom tile at 0.002", {3, 0.002f, 0}, 30, 10, 10, 4, 4, 100, 100, 12, 12},
      {"zoom tile at -20000", {3, -20000.0f, 0}, 0, 10, 10, 4, 4, 100, 100, 12, 12},
      {"zoom tile at infinity", {3, std::numeric_limits<float>::infinity(), 0}, 0, 10, 10, 4, 4, 100, 100, 12, 12},
      {"row zoom at 0.002", {4, 0.002f, 0}, 30, 10, 10, 4, 4, 100, 100, 12, 12},
      {"row zoom from 20000 down", {4, 20000.0f, -1500.0f}, 0, 10, 10, 4, 4, 100, 100, 12, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint16_t> want(640 * 480, Marker);
    DrawReference(want, Part(object, OW, c.sx1, c.sy1, c.SW, c.SH), c.SW, c.SH, c.dx1, c.dy1, c.W, c.H, c.angle, c.r);
    FillBack(Marker);
    const int32_t x2 = c.dx1 + c.W, y2 = c.dy1 + c.H, sx2 = c.sx1 + c.SW, sy2 = c.sy1 + c.SH;
    switch (c.r.kind) {
      case 0: ASSERT_EQ(omDraw::RotateBlt(c.dx1, c.dy1, x2, y2, c.angle, obj, c.sx1, c.sy1, sx2, sy2), 1); break;
      case 1: ASSERT_EQ(omDraw::RotateTile(c.dx1, c.dy1, x2, y2, c.angle, obj, c.sx1, c.sy1, sx2, sy2), 1); break;
      case 2:
        ASSERT_EQ(omDraw::RotateZoomBlt(c.dx1, c.dy1, x2, y2, c.angle, c.r.zoom, obj, c.sx1, c.sy1, sx2, sy2), 1);
        break;
      case 3:
        ASSERT_EQ(omDraw::RotateZoomTile(c.dx1, c.dy1, x2, y2, c.angle, c.r.zoom, obj, c.sx1, c.sy1, sx2, sy2), 1);
        break;
      default:
        ASSERT_EQ(omDraw::RowZoomTile(c.dx1, c.dy1, x2, y2, c.angle, c.r.zoom, c.r.zoomStep, c.r.zoom, c.r.zoomStep, 1,
                                      1, 1, obj, c.sx1, c.sy1, sx2, sy2),
                  1);
    }
    const auto back = Back();
    size_t wrong = 0, drawn = 0;
    for (size_t i = 0; i < want.size(); ++i) {
      wrong += back.pixels[i] != want[i];
      drawn += want[i] != Marker;
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_GT(drawn, 0u) << "a case that draws nothing would tell no rule apart";
  }
}

TEST_F(RotateTest, TheTintedTileIsTheZoomedTileThroughTheSplitTable) {
  for (int32_t bits : {16, 15}) {
    Start(bits, false);
    constexpr int32_t SW = 53, SH = 37;
    uint32_t state = static_cast<uint32_t>(bits) * 7919u;
    const int32_t obj = MakeObject(SW, SH, [&](int32_t, int32_t) {
      state = state * 1664525u + 1013904223u;
      const uint16_t p = static_cast<uint16_t>(state >> 16);
      return (state >> 8) % 10 < 3 || p == Marker ? uint16_t{0} : p;
    });
    const float kr = 0.7f, kg = 0.45f, kb = 0.9f;
    const auto tinted = [&](uint16_t p) {
      const PixelSplit c = PixelSplitTable[p];
      const auto scaled = [](uint8_t v, float k) { return static_cast<uint32_t>(static_cast<float>(v) * k); };
      return static_cast<uint16_t>((scaled(c.red, kr) << ScreenState.Red5Shift) |
                                   (scaled(c.green, kg) << ScreenState.Green5Shift) |
                                   (scaled(c.blue, kb) << ScreenState.Blue5Shift));
    };
    for (int32_t angle : {37, 300}) {
      SCOPED_TRACE(testing::Message() << bits << " bits, angle " << angle);
      FillBack(Marker);
      ASSERT_EQ(omDraw::RotateZoomTile(-13, 7, 198, 164, angle, 1.3f, obj, 0, 0, SW, SH), 1);
      auto want = Back();
      for (uint16_t& p : want.pixels) p = p == Marker ? p : tinted(p);
      FillBack(Marker);
      ASSERT_EQ(omDraw::RowZoomTile(-13, 7, 198, 164, angle, 1.3f, 0.0f, 1.3f, 0.0f, kr, kg, kb, obj, 0, 0, SW, SH), 1);
      EXPECT_EQ(Back(), want);
    }
  }
}

}  // namespace
