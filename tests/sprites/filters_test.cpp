// Back-buffer filters: each rule against a plain reading of it (through
// PixelSplitTable) on random pictures, small fixtures with exact pixels, the
// noise positions and flicker counters carried between calls, and the edges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "display/display_fixture.h"
#include "pixels/screen_frame.h"

using displaytest::DisplayTest;

namespace {

constexpr int32_t W = 640, H = 480;

struct Rgb {
  uint16_t r, g, b;
};

class Filters : public DisplayTest {
 protected:
  using Picture = std::vector<uint16_t>;  // W × H, row by row

  Picture ReadBack() {
    Picture p(static_cast<size_t>(W) * H);
    win::DDSURFACEDESC d;
    EXPECT_EQ(ScreenState.BackBuffer->Lock(nullptr, &d, win::DDLOCK_WAIT, nullptr), win::DD_OK);
    for (int32_t y = 0; y < H; ++y)
      std::memcpy(&p[static_cast<size_t>(y) * W], static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch, W * 2);
    ScreenState.BackBuffer->Unlock(d.lpSurface);
    return p;
  }
  void WriteBack(const Picture& p) {
    win::DDSURFACEDESC d;
    ASSERT_EQ(ScreenState.BackBuffer->Lock(nullptr, &d, win::DDLOCK_WAIT, nullptr), win::DD_OK);
    for (int32_t y = 0; y < H; ++y)
      std::memcpy(static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch, &p[static_cast<size_t>(y) * W], W * 2);
    ScreenState.BackBuffer->Unlock(d.lpSurface);
  }
  // Random pixels; on 5-5-5 some have bit 15 set (they split into 0, 0, 0).
  Picture Random(uint32_t seed) {
    Picture p(static_cast<size_t>(W) * H);
    uint32_t s = seed;
    for (uint16_t& v : p) {
      s = s * 1664525u + 1013904223u;
      v = static_cast<uint16_t>(s >> 16);
    }
    return p;
  }
  static uint16_t& At(Picture& p, int32_t x, int32_t y) { return p[static_cast<size_t>(y) * W + x]; }

  // The pixel model as the tables give it.
  static Rgb Split(uint16_t p) {
    const PixelSplit& s = PixelSplitTable[p];
    return {s.red, s.green, s.blue};
  }
  static uint16_t Pack(uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<uint16_t>((r << ScreenState.Red5Shift) | (g << ScreenState.Green5Shift) |
                                 (b << ScreenState.Blue5Shift));
  }
  // A pixel from 5-bit channels, with the 6-bit green's low bit set so that repacking shows.
  static uint16_t Pixel(uint32_t r, uint32_t g, uint32_t b) {
    const uint32_t low = ScreenState.GreenMax == 63 ? 1u << ScreenState.GreenShift : 0u;
    return static_cast<uint16_t>(Pack(r, g, b) | low);
  }
  static uint16_t Average(uint16_t a, uint16_t b, uint16_t c, uint16_t d, int32_t kr, int32_t kg, int32_t kb) {
    const Rgb s[4] = {Split(a), Split(b), Split(c), Split(d)};
    uint32_t r = (s[0].r + s[1].r + s[2].r + s[3].r) >> 2;
    uint32_t g = (s[0].g + s[1].g + s[2].g + s[3].g) >> 2;
    uint32_t bl = (s[0].b + s[1].b + s[2].b + s[3].b) >> 2;
    if (kr && r) --r;
    if (kg && g) --g;
    if (kb && bl) --bl;
    return Pack(r, g, bl);
  }
  static void NextNoise(int32_t& q) {
    if (++q == NoiseTableSize) q = std::rand() % 1000;
  }

  // The rules read plainly, on a picture that lies inside the screen.
  static void Flame(Picture& p, int32_t& q, int32_t& c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t kr = 0,
                    int32_t kg = 0, int32_t kb = 0) {
    for (int32_t j = 1; j <= h - 2; ++j)
      for (int32_t i = 1; i <= w - 2; ++i) {
        uint16_t& t = At(p, x + i, y + j);
        ++c;
        if (c < NoiseTable[q]) {
          t = Average(At(p, x + i - 1, y + j + 1), At(p, x + i + 1, y + j + 1), t, At(p, x + i, y + j + 2), kr, kg, kb);
        } else {
          t = At(p, x + i, y + j + 1);
          c = 0;
          NextNoise(q);
        }
      }
  }
  static void Blur(Picture& p, int32_t x, int32_t y, int32_t w, int32_t h, int32_t kr = 0, int32_t kg = 0,
                   int32_t kb = 0) {
    for (int32_t j = 1; j <= h - 2; ++j)
      for (int32_t i = 1; i <= w - 2; ++i)
        At(p, x + i, y + j) = Average(At(p, x + i - 1, y + j), At(p, x + i + 1, y + j), At(p, x + i, y + j - 1),
                                      At(p, x + i, y + j + 1), kr, kg, kb);
  }
  static void Grain(Picture& p, int32_t& q, int32_t shift, int32_t x, int32_t y, int32_t w, int32_t h, int32_t fr = 1,
                    int32_t fg = 1, int32_t fb = 1) {
    for (int32_t j = 0; j < h; ++j)
      for (int32_t i = 0; i < w; ++i) {
        uint32_t v = NoiseTable[q];
        NextNoise(q);
        if (shift != 0) v = static_cast<uint16_t>(v << shift);
        const Rgb s = Split(At(p, x + i, y + j));
        auto add = [&](uint32_t ch, int32_t flag) { return flag ? std::min<uint32_t>(ch + v, 31) : ch; };
        At(p, x + i, y + j) = Pack(add(s.r, fr), add(s.g, fg), add(s.b, fb));
      }
  }

  static void Mosaic(Picture& p, int64_t cx, int64_t cy, int64_t radius, int64_t block) {
    int64_t x0 = -radius, x1 = radius, y0 = -radius, y1 = radius;
    if (cx + x0 < 0) x0 = -cx;
    if (cy + y0 < 0) y0 = -cy;
    if (cx + x1 >= W) x1 = W - cx;
    if (cy + y1 >= H) y1 = H - cy;
    for (int64_t dy = y0; dy < y1; dy += block)
      for (int64_t dx = x0; dx < x1; dx += block) {
        const uint16_t colour = At(p, static_cast<int32_t>(cx + dx), static_cast<int32_t>(cy + dy));
        const int64_t bw = cx + dx + block >= W ? W - cx - dx : block;
        const int64_t bh = cy + dy + block >= H ? H - cy - dy : block;
        for (int64_t k = 0; k < bh; ++k)
          for (int64_t m = dx; m < dx + bw; ++m)
            if (static_cast<int64_t>(std::sqrt(static_cast<double>(m * m + (dy + k) * (dy + k)))) < radius)
              At(p, static_cast<int32_t>(cx + m), static_cast<int32_t>(cy + dy + k)) = colour;
      }
  }

  void ExpectSame(const Picture& want, const char* what) {
    const Picture got = ReadBack();
    int32_t bad = 0;
    for (int32_t y = 0; y < H && bad < 5; ++y)
      for (int32_t x = 0; x < W && bad < 5; ++x)
        if (got[static_cast<size_t>(y) * W + x] != want[static_cast<size_t>(y) * W + x]) {
          ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << got[static_cast<size_t>(y) * W + x]
                        << ", want " << want[static_cast<size_t>(y) * W + x];
          ++bad;
        }
  }
};

TEST_F(Filters, ArithmeticSplitEqualsTheTableForEveryPixel) {
  for (int32_t bits : {16, 15}) {
    Start(bits);
    const pixels::ScreenFormat f = pixels::BackBufferFormat();
    ASSERT_EQ(f, bits == 16 ? pixels::ScreenFormat::Rgb565 : pixels::ScreenFormat::Rgb555);
    auto check = [](auto format) {
      using F = decltype(format);
      for (uint32_t v = 0; v < 65536; ++v) {
        const uint16_t p = static_cast<uint16_t>(v);
        const PixelSplit& s = PixelSplitTable[p];
        ASSERT_EQ(pixels::Red5<F>(p), s.red) << v;
        ASSERT_EQ(pixels::Green5<F>(p), s.green) << v;
        ASSERT_EQ(pixels::Blue5<F>(p), s.blue) << v;
        ASSERT_EQ(pixels::Pack5<F>(s.red, s.green, s.blue),
                  Pack(s.red, s.green, s.blue));
      }
    };
    if (f == pixels::ScreenFormat::Rgb565) check(pixels::Format565{});
    else check(pixels::Format555{});
  }
}

TEST_F(Filters, FlameAveragesFourPixelsAndCopiesByTheFlickerTable) {
  for (int32_t bits : {16, 15}) {
    Start(bits);
    omDraw::ClearScreen();
    // A 4 × 4 region at (100, 50): inner pixels (1,1) (2,1) (1,2) (2,2).
    // Noise 2, 1, 2: blur, copy | copy | blur, then the run is half done.
    NoiseTable[0] = 2;
    NoiseTable[1] = 1;
    NoiseTable[2] = 2;
    Picture p = ReadBack();
    // Around P = (1, 2): T (1, 1), left (0, 2), right (2, 2), below (1, 3).
    At(p, 101, 51) = Pixel(10, 5, 31);
    At(p, 100, 52) = Pixel(13, 30, 0);
    At(p, 102, 52) = Pixel(7, 17, 3);
    At(p, 101, 53) = Pixel(21, 9, 2);
    At(p, 101, 52) = Pixel(4, 4, 4);   // P: what the copies bring up
    At(p, 102, 53) = Pixel(1, 2, 3);   // P of (2, 2): not part of its average
    WriteBack(p);
    EXPECT_EQ(omDraw::Flame(100, 50, 4, 4), 1);
    // Sums 51, 61, 36 → 12, 15, 9 (truncated, not rounded; green repacked without its low bit).
    EXPECT_EQ(BackPixel(101, 51), Pack(12, 15, 9));
    EXPECT_EQ(BackPixel(102, 51), At(p, 102, 52));  // copy of P
    EXPECT_EQ(BackPixel(101, 52), At(p, 101, 53));  // copy
    // (2, 2): left (1, 3), right (3, 3) = 0, T (2, 2), below (2, 4) = 0.
    const Rgb a = Split(At(p, 101, 53)), t = Split(At(p, 102, 52));
    EXPECT_EQ(BackPixel(102, 52), Pack((a.r + t.r) >> 2, (a.g + t.g) >> 2, (a.b + t.b) >> 2));
    EXPECT_EQ(BackPixel(100, 51), 0u);  // the edge columns and rows stay
    EXPECT_EQ(BackPixel(101, 53), At(p, 101, 53));
    EXPECT_EQ(FilterState.flameNoise, 2);
    EXPECT_EQ(FilterState.flameRun, 1);
    // The next call goes on in the middle of the run: its first pixel is a copy.
    p = ReadBack();
    EXPECT_EQ(omDraw::Flame(100, 50, 3, 3), 1);
    EXPECT_EQ(BackPixel(101, 51), At(p, 101, 52));
    EXPECT_EQ(FilterState.flameNoise, 3);
    EXPECT_EQ(FilterState.flameRun, 0);
  }
}

TEST_F(Filters, FlameCoolLowersOnlyTheFlaggedNonZeroChannelsOfAverages) {
  Start(16);
  omDraw::ClearScreen();
  NoiseTable[0] = 2;
  Picture p = ReadBack();
  At(p, 100, 52) = Pixel(8, 0, 8);  // left of P; the other three 0: average 2, 0, 2
  At(p, 101, 52) = Pixel(31, 31, 31);  // P itself is not averaged
  WriteBack(p);
  EXPECT_EQ(omDraw::FlameCool(1, 1, 0, 100, 50, 3, 3), 1);
  EXPECT_EQ(BackPixel(101, 51), Pack(1, 0, 2));  // green 0 stays 0, blue not flagged
  EXPECT_EQ(FilterState.flameCoolRun, 1);
  EXPECT_EQ(FilterState.flameRun, 0);  // each flame has its own counter
  // A copied pixel is not lowered.
  omDraw::ClearScreen();
  FilterState.flameCoolNoise = 1;
  FilterState.flameCoolRun = 0;
  NoiseTable[1] = 0;
  p = ReadBack();
  At(p, 101, 52) = Pixel(8, 8, 8);
  WriteBack(p);
  omDraw::FlameCool(1, 1, 1, 100, 50, 3, 3);
  EXPECT_EQ(BackPixel(101, 51), Pixel(8, 8, 8));
}

TEST_F(Filters, FlamesFollowTheRuleOverManyCallsAndTheTableEnd) {
  for (int32_t bits : {16, 15}) {
    Start(bits);
    Picture want = Random(3);
    WriteBack(want);
    // Start near the table's end so a position jumps to rand() mod 1000 on the way.
    FilterState.flameNoise = 9990;
    FilterState.flameCoolNoise = 9000;
    int32_t q = 9990, c = 0, qc = 9000, cc = 0;
    for (int32_t call = 0; call < 4; ++call) {
      const unsigned seed = 100u + static_cast<unsigned>(call);
      std::srand(seed);
      Flame(want, q, c, 37, 20 + call, 61, 45);
      Flame(want, qc, cc, 300, 200, 300, 7, 1, 0, 1);
      std::srand(seed);
      EXPECT_EQ(omDraw::Flame(37, 20 + call, 61, 45), 1);
      EXPECT_EQ(omDraw::FlameCool(1, 0, 1, 300, 200, 300, 7), 1);
      EXPECT_EQ(FilterState.flameNoise, q);
      EXPECT_EQ(FilterState.flameRun, c);
      EXPECT_EQ(FilterState.flameCoolNoise, qc);
      EXPECT_EQ(FilterState.flameCoolRun, cc);
    }
    EXPECT_LT(q, 9990);  // it wrapped
    ExpectSame(want, "flame");
  }
}

TEST_F(Filters, BlurWorksInPlaceWithTheNewLeftAndUpperNeighbours) {
  for (int32_t bits : {16, 15}) {
    Start(bits);
    Picture want = Random(9);
    WriteBack(want);
    Blur(want, 5, 7, 100, 60);
    Blur(want, 400, 300, 240, 180, 1, 1, 1);
    Blur(want, 200, 100, 3, 3, 0, 1, 0);
    // Inner widths 1 … 9 and 638: every remainder of the four-pixel steps.
    for (int32_t w = 3; w <= 11; ++w) Blur(want, 20 * w, 400, w, 5);
    Blur(want, 0, 440, 640, 40);
    EXPECT_EQ(omDraw::Blur(5, 7, 100, 60), 1);
    EXPECT_EQ(omDraw::BlurFade(1, 1, 1, 400, 300, 240, 180), 1);
    EXPECT_EQ(omDraw::BlurFade(0, 1, 0, 200, 100, 3, 3), 1);
    for (int32_t w = 3; w <= 11; ++w) EXPECT_EQ(omDraw::Blur(20 * w, 400, w, 5), 1);
    EXPECT_EQ(omDraw::Blur(0, 440, 640, 40), 1);
    ExpectSame(want, "blur");
  }
}

// The blur runs fourteen rows at a time, each a column behind the one above,
// sixteen columns a block: heights around whole groups, inner widths of every
// remainder of a block, cooled and not, at random places and at the edges.
TEST_F(Filters, BlurGroupsOfRowsMatchTheRowByRowRule) {
  for (int32_t bits : {16, 15}) {
    Start(bits);
    Picture want = Random(bits + 40);
    WriteBack(want);
    std::srand(static_cast<unsigned>(bits));
    struct Call {
      int32_t x, y, w, h, kr, kg, kb;
    };
    std::vector<Call> calls;
    int32_t round = 0;
    for (int32_t h : {15, 16, 17, 30, 31, 45, 480})
      for (int32_t n : {1, 2, 7, 14, 15, 16, 17, 18, 31, 32, 33, 47, 638}) {
        const int32_t w = n + 2;
        const int32_t x = round % 3 == 0 ? 0 : round % 3 == 1 ? 640 - w : std::rand() % (640 - w + 1);
        const int32_t y = round % 4 == 0 ? 0 : round % 4 == 1 ? 480 - h : std::rand() % (480 - h + 1);
        const int32_t flags = std::rand() % 8;
        calls.push_back({x, y, w, h, flags & 1, (flags >> 1) & 1, (flags >> 2) & 1});
        ++round;
      }
    for (const Call& c : calls) Blur(want, c.x, c.y, c.w, c.h, c.kr, c.kg, c.kb);
    for (const Call& c : calls) {
      if (c.kr || c.kg || c.kb) EXPECT_EQ(omDraw::BlurFade(c.kr, c.kg, c.kb, c.x, c.y, c.w, c.h), 1);
      else EXPECT_EQ(omDraw::Blur(c.x, c.y, c.w, c.h), 1);
    }
    ExpectSame(want, "grouped blur");
  }
}

TEST_F(Filters, BlurFadeOnDarkPixelsStopsEveryChannelAtZero) {
  for (int32_t bits : {16, 15}) {
    Start(bits);
    // Channels 0 … 3: sums below 4 are common, where lowering meets 0.
    Picture want = Random(31);
    for (uint16_t& v : want) v = Pixel(v & 3, (v >> 4) & 3, (v >> 8) & 3);
    WriteBack(want);
    Blur(want, 3, 3, 637, 477, 1, 0, 1);
    Blur(want, 100, 50, 200, 100, 1, 1, 1);
    EXPECT_EQ(omDraw::BlurFade(1, 0, 1, 3, 3, 637, 477), 1);
    EXPECT_EQ(omDraw::BlurFade(1, 1, 1, 100, 50, 200, 100), 1);
    ExpectSame(want, "dark fade");
  }
}

TEST_F(Filters, BlurFixtures) {
  Start(16);
  // A uniform region stays as it is, but for the 6-bit green's low bit (5-bit packing).
  omDraw::FillRect(0, 0, 640, 480, Pixel(9, 20, 3));
  EXPECT_EQ(omDraw::Blur(10, 10, 8, 8), 1);
  EXPECT_EQ(BackPixel(12, 12), Pack(9, 20, 3));
  EXPECT_EQ(BackPixel(10, 12), Pixel(9, 20, 3));
  // The first inner pixel of a uniform region loses one step of each flagged
  // channel; the next one sees that lowered neighbour and loses two.
  omDraw::FillRect(0, 0, 640, 480, Pixel(9, 20, 1));
  EXPECT_EQ(omDraw::BlurFade(1, 1, 1, 10, 10, 4, 3), 1);
  EXPECT_EQ(BackPixel(11, 11), Pack(8, 19, 0));
  EXPECT_EQ(BackPixel(12, 11), Pack(7, 18, 0));  // (4 · 9 − 1) / 4 = 8, lowered: 7; blue stops at 0
  EXPECT_EQ(BackPixel(13, 11), Pixel(9, 20, 1));
  // Mid-range neighbours, truncated: left 10, right 13, up 7, down 21 → 12.
  omDraw::ClearScreen();
  SetSurfacePixel(ScreenState.BackBuffer, 100, 101, Pixel(10, 5, 31));
  SetSurfacePixel(ScreenState.BackBuffer, 102, 101, Pixel(13, 30, 0));
  SetSurfacePixel(ScreenState.BackBuffer, 101, 100, Pixel(7, 17, 3));
  SetSurfacePixel(ScreenState.BackBuffer, 101, 102, Pixel(21, 9, 2));
  SetSurfacePixel(ScreenState.BackBuffer, 101, 101, Pixel(31, 31, 31));
  EXPECT_EQ(omDraw::Blur(100, 100, 3, 3), 1);
  EXPECT_EQ(BackPixel(101, 101), Pack(12, 15, 9));
}

TEST_F(Filters, GrainAddsTableNoiseAndSaturates) {
  Start(16);
  omDraw::FillRect(0, 0, 640, 480, Pixel(30, 10, 0));
  NoiseTable[0] = 0;
  NoiseTable[1] = 1;
  NoiseTable[2] = 2;
  EXPECT_EQ(omDraw::Grain(0, 10, 10, 3, 1), 1);
  EXPECT_EQ(BackPixel(10, 10), Pack(30, 10, 0));  // repacked: green's low bit goes
  EXPECT_EQ(BackPixel(11, 10), Pack(31, 11, 1));
  EXPECT_EQ(BackPixel(12, 10), Pack(31, 12, 2));
  EXPECT_EQ(FilterState.grainNoise, 3);
  NoiseTable[3] = 1;
  NoiseTable[4] = 2;
  omDraw::FillRect(0, 0, 640, 480, Pixel(3, 16, 15));
  EXPECT_EQ(omDraw::Grain(3, 10, 10, 2, 1), 1);
  EXPECT_EQ(BackPixel(10, 10), Pack(11, 24, 23));
  EXPECT_EQ(BackPixel(11, 10), Pack(19, 31, 31));
  // Only the flagged channels, with a position of their own.
  NoiseTable[0] = 2;
  omDraw::FillRect(0, 0, 640, 480, Pixel(3, 16, 15));
  EXPECT_EQ(omDraw::GrainChannels(0, 1, 0, 2, 10, 10, 1, 1), 1);
  EXPECT_EQ(BackPixel(10, 10), Pack(3, 24, 15));
  EXPECT_EQ(FilterState.grainChannelsNoise, 1);
  // A shift beyond 16 bits adds nothing; a negative one counts as none.
  NoiseTable[5] = 2;
  NoiseTable[6] = 2;
  omDraw::FillRect(0, 0, 640, 480, Pixel(3, 16, 15));
  EXPECT_EQ(omDraw::Grain(40, 10, 10, 1, 1), 1);
  EXPECT_EQ(BackPixel(10, 10), Pack(3, 16, 15));
  EXPECT_EQ(omDraw::Grain(-3, 11, 10, 1, 1), 1);
  EXPECT_EQ(BackPixel(11, 10), Pack(5, 18, 17));
}

TEST_F(Filters, GrainFollowsTheRuleAcrossTheTableEnd) {
  for (int32_t bits : {16, 15}) {
    Start(bits);
    Picture want = Random(21);
    WriteBack(want);
    FilterState.grainNoise = 9000;
    FilterState.grainChannelsNoise = 5;
    int32_t q = 9000, qc = 5;
    std::srand(4);
    Grain(want, q, 0, 3, 4, 101, 17);
    Grain(want, qc, 2, 600, 400, 40, 80, 1, 0, 1);
    std::srand(4);
    EXPECT_EQ(omDraw::Grain(0, 3, 4, 101, 17), 1);
    EXPECT_EQ(omDraw::GrainChannels(1, 0, 1, 2, 600, 400, 40, 80), 1);
    EXPECT_EQ(FilterState.grainNoise, q);
    EXPECT_EQ(FilterState.grainChannelsNoise, qc);
    EXPECT_LT(q, 1717);  // jumped into 0 … 999 and went on
    ExpectSame(want, "grain");
  }
}

TEST_F(Filters, ZoomsEnlargeIntoTheWorkObjectAndDrawIt) {
  Start(16);
  Picture p = Random(5);
  WriteBack(p);
  EXPECT_EQ(omDraw::Zoom2(100, 100, 50, 50, 0), 1);
  for (auto [x, y] : {std::pair{100, 100}, {101, 101}, {199, 199}, {150, 123}})
    EXPECT_EQ(BackPixel(x, y), At(p, 100 + (x - 100) / 2, 100 + (y - 100) / 2)) << x << "," << y;
  EXPECT_EQ(BackPixel(200, 150), At(p, 200, 150));
  // Dotted: only (2i, 2j) is new; the rest shows what the work object held.
  WriteBack(p);
  SetSurfacePixel(DrawObjectTable[0].surface, 1, 0, 0x4321);
  SetSurfacePixel(DrawObjectTable[0].surface, 0, 1, 0x4322);
  SetSurfacePixel(DrawObjectTable[0].surface, 1, 1, 0x4323);
  EXPECT_EQ(omDraw::Zoom2(10, 20, 4, 4, 1), 1);
  EXPECT_EQ(BackPixel(10, 20), At(p, 10, 20));
  EXPECT_EQ(BackPixel(11, 20), 0x4321u);
  EXPECT_EQ(BackPixel(10, 21), 0x4322u);
  EXPECT_EQ(BackPixel(11, 21), 0x4323u);
  EXPECT_EQ(BackPixel(12, 22), At(p, 11, 21));
  // 4x: 4 × 4 blocks; dotted, the top-left 2 × 2 of each.
  WriteBack(p);
  EXPECT_EQ(omDraw::Zoom4(300, 200, 10, 10, 0), 1);
  EXPECT_EQ(BackPixel(303, 203), At(p, 300, 200));
  EXPECT_EQ(BackPixel(339, 239), At(p, 309, 209));
  EXPECT_EQ(BackPixel(304, 200), At(p, 301, 200));
  WriteBack(p);
  SetSurfacePixel(DrawObjectTable[0].surface, 2, 0, 0x5555);
  EXPECT_EQ(omDraw::Zoom4(300, 200, 10, 10, 1), 1);
  EXPECT_EQ(BackPixel(301, 201), At(p, 300, 200));
  EXPECT_EQ(BackPixel(302, 200), 0x5555u);
}

// Dotted zooms write each block's whole top-left corner (1 × 1 of 2 × 2,
// 2 × 2 of 4 × 4) and leave every other pixel of the block as the work object held it.
TEST_F(Filters, DottedZoomsWriteTheWholeTopLeftOfEveryBlock) {
  Start(16);
  Picture p = Random(8);
  struct Case {
    int32_t scale, dot;
  };
  for (const Case c : {Case{2, 1}, Case{4, 2}}) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale);
    WriteBack(p);
    const auto held = [](int32_t x, int32_t y) { return static_cast<uint16_t>(0x8001 | (y << 7) | (x << 1)); };
    const int32_t x = 200, y = 100, w = 5, h = 3;
    for (int32_t j = 0; j < h * c.scale; ++j)
      for (int32_t i = 0; i < w * c.scale; ++i) SetSurfacePixel(DrawObjectTable[0].surface, i, j, held(i, j));
    EXPECT_EQ(c.scale == 2 ? omDraw::Zoom2(x, y, w, h, 1) : omDraw::Zoom4(x, y, w, h, 1), 1);
    for (int32_t j = 0; j < h * c.scale; ++j)
      for (int32_t i = 0; i < w * c.scale; ++i) {
        const bool dot = i % c.scale < c.dot && j % c.scale < c.dot;
        const uint32_t want = dot ? At(p, x + i / c.scale, y + j / c.scale) : held(i, j);
        ASSERT_EQ(BackPixel(x + i, y + j), want) << i << "," << j;
      }
  }
}

TEST_F(Filters, ZoomsStayInsideTheBackBufferTheWorkObjectAndTheClip) {
  Start(16);
  Picture p = Random(6);
  WriteBack(p);
  // Left of the screen: the region's visible pixels keep their places.
  EXPECT_EQ(omDraw::Zoom2(-10, 0, 20, 5, 0), 1);
  EXPECT_EQ(BackPixel(10, 0), At(p, 0, 0));
  EXPECT_EQ(BackPixel(29, 9), At(p, 9, 4));
  EXPECT_EQ(BackPixel(30, 0), At(p, 30, 0));
  EXPECT_EQ(BackPixel(9, 0), At(p, 9, 0));
  // Right and bottom: the enlargement is cut by ClipRect.
  WriteBack(p);
  EXPECT_EQ(omDraw::Zoom2(600, 470, 50, 50, 0), 1);
  EXPECT_EQ(BackPixel(639, 479), At(p, 619, 474));
  // Bigger than half the work object: only what fits is enlarged.
  WriteBack(p);
  EXPECT_EQ(omDraw::Zoom4(0, 0, 640, 480, 0), 1);
  EXPECT_EQ(BackPixel(639, 479), At(p, 159, 119));
  omDraw::SetClipRect(0, 0, 5, 5);
  WriteBack(p);
  EXPECT_EQ(omDraw::Zoom2(0, 0, 10, 10, 0), 1);
  EXPECT_EQ(BackPixel(4, 4), At(p, 2, 2));
  EXPECT_EQ(BackPixel(5, 5), At(p, 5, 5));
  // Entirely off the screen: nothing.
  WriteBack(p);
  EXPECT_EQ(omDraw::Zoom2(700, 0, 10, 10, 0), 1);
  EXPECT_EQ(omDraw::Zoom4(-100, -100, 10, 10, 0), 1);
  ExpectSame(p, "off-screen zoom");
  // Lock failures: the work object, then the back buffer (the work object is unlocked again).
  plat::test::FailDisplayCall(plat::test::DisplayCall::Lock);
  EXPECT_EQ(omDraw::Zoom2(0, 0, 4, 4, 0), 0);
  plat::test::FailDisplayCall(plat::test::DisplayCall::Lock, 1);
  EXPECT_EQ(omDraw::Zoom4(0, 0, 4, 4, 0), 0);
  EXPECT_NE(SurfacePixel(DrawObjectTable[0].surface, 0, 0), 0xDEADBEEFu);
}

TEST_F(Filters, CircleMosaicFillsBlocksInsideTheDisc) {
  Start(16);
  Picture p = Random(8);
  WriteBack(p);
  Picture want = p;
  Mosaic(want, 50, 40, 3, 2);
  EXPECT_EQ(omDraw::CircleMosaic(50, 40, 3, 2), 1);
  ExpectSame(want, "mosaic");
  EXPECT_EQ(BackPixel(50, 40), At(p, 49, 39));  // distance 0, block (-1, -1)
  EXPECT_EQ(BackPixel(53, 40), At(p, 53, 40));  // distance 3 stays
  // Radius 0 and block sizes below 1 change nothing.
  WriteBack(p);
  EXPECT_EQ(omDraw::CircleMosaic(50, 40, 0, 2), 1);
  EXPECT_EQ(omDraw::CircleMosaic(50, 40, 10, 0), 1);
  EXPECT_EQ(omDraw::CircleMosaic(50, 40, 10, -4), 1);
  ExpectSame(p, "no mosaic");
  // At the corners only the part inside the screen; far outside nothing.
  EXPECT_EQ(omDraw::CircleMosaic(0, 0, 20, 4), 1);
  EXPECT_EQ(BackPixel(3, 3), At(p, 0, 0));
  EXPECT_EQ(omDraw::CircleMosaic(639, 479, 20, 7), 1);
  EXPECT_EQ(BackPixel(639, 479), At(p, 633, 473));  // the last block, cut to the screen
  EXPECT_EQ(omDraw::CircleMosaic(5000, -5000, 2000000000, 3), 1);
  EXPECT_EQ(omDraw::CircleMosaic(320, 240, 2000000000, 2000000000), 1);
  EXPECT_EQ(BackPixel(320, 240), At(p, 0, 0));  // one block, the screen's top-left colour
}

TEST_F(Filters, CircleMosaicMatchesTheSquareRootRuleOnLargeDiscs) {
  Start(16);
  struct Case {
    int32_t cx, cy, radius, block;
  };
  // Off-centre, cut by edges, block 1, and radii around 2^26 (the squared form's limit).
  for (const Case c : {Case{330, 250, 200, 7}, Case{100, 400, 237, 1}, Case{600, 20, 90, 13}, Case{-30, 200, 100, 5},
                       Case{0, -67108000, 67108000 + 300, 9}, Case{0, -67108864, 67108864 + 200, 4},
                       Case{320, 240, 300, 640}}) {
    Picture p = Random(static_cast<uint32_t>(c.radius));
    WriteBack(p);
    Mosaic(p, c.cx, c.cy, c.radius, c.block);
    EXPECT_EQ(omDraw::CircleMosaic(c.cx, c.cy, c.radius, c.block), 1);
    ExpectSame(p, "mosaic");
  }
}

TEST_F(Filters, RegionsReachingOutsideTheBackBufferAreClipped) {
  for (int32_t bits : {16, 15}) {
    Start(bits);
    Picture p = Random(12);
    WriteBack(p);
    Picture want = p;
    int32_t q = 0, c = 0;
    // The flame reads the row below its rectangle: clipped so that row is the screen's last.
    Flame(want, q, c, 600, 400, 40, 79);
    Blur(want, 0, 0, 30, 20);
    int32_t g = 0;
    Grain(want, g, 1, 630, 470, 10, 10);
    EXPECT_EQ(omDraw::Flame(600, 400, 100, 100), 1);
    EXPECT_EQ(omDraw::Blur(-10, -5, 40, 25), 1);
    EXPECT_EQ(omDraw::Grain(1, 630, 470, 50, 50), 1);
    EXPECT_EQ(omDraw::Flame(-100, -100, 50, 50), 1);
    EXPECT_EQ(omDraw::BlurFade(1, 1, 1, 700, 0, 50, 50), 1);
    EXPECT_EQ(omDraw::GrainChannels(1, 1, 1, 0, 0, 500, 20, -5), 1);
    EXPECT_EQ(omDraw::Flame(0, 0, 2, 100), 1);  // below 3 wide: nothing
    EXPECT_EQ(omDraw::Blur(0, 0, 100, 2), 1);
    ExpectSame(want, "clipped");
    EXPECT_EQ(FilterState.flameNoise, q);
    EXPECT_EQ(FilterState.flameRun, c);
    EXPECT_EQ(FilterState.grainNoise, g);
    EXPECT_EQ(FilterState.grainChannelsNoise, 0);
  }
}

TEST_F(Filters, LockFailureLeavesTheBufferAndThe32BitScreenIsLeftAlone) {
  Start(16);
  Picture p = Random(2);
  WriteBack(p);
  for (int32_t call = 0; call < 7; ++call) {
    plat::test::FailDisplayCall(plat::test::DisplayCall::Lock);
    int32_t r = -1;
    switch (call) {
      case 0: r = omDraw::Flame(0, 0, 50, 50); break;
      case 1: r = omDraw::FlameCool(1, 1, 1, 0, 0, 50, 50); break;
      case 2: r = omDraw::Blur(0, 0, 50, 50); break;
      case 3: r = omDraw::BlurFade(1, 1, 1, 0, 0, 50, 50); break;
      case 4: r = omDraw::CircleMosaic(20, 20, 10, 2); break;
      case 5: r = omDraw::Grain(1, 0, 0, 50, 50); break;
      case 6: r = omDraw::GrainChannels(1, 1, 1, 1, 0, 0, 50, 50); break;
    }
    EXPECT_EQ(r, 0) << call;
  }
  ExpectSame(p, "failed lock");
  EXPECT_EQ(FilterState.grainNoise, 0);
  // A 32-bit screen: every filter returns 1 and draws nothing.
  Start(32);
  omDraw::FillScreenWhite();
  EXPECT_EQ(omDraw::Flame(0, 0, 50, 50), 1);
  EXPECT_EQ(omDraw::FlameCool(1, 1, 1, 0, 0, 50, 50), 1);
  EXPECT_EQ(omDraw::Blur(0, 0, 50, 50), 1);
  EXPECT_EQ(omDraw::BlurFade(1, 1, 1, 0, 0, 50, 50), 1);
  EXPECT_EQ(omDraw::Zoom2(0, 0, 50, 50, 0), 1);
  EXPECT_EQ(omDraw::Zoom4(0, 0, 50, 50, 0), 1);
  EXPECT_EQ(omDraw::CircleMosaic(20, 20, 10, 2), 1);
  EXPECT_EQ(omDraw::Grain(1, 0, 0, 50, 50), 1);
  EXPECT_EQ(omDraw::GrainChannels(1, 1, 1, 1, 0, 0, 50, 50), 1);
  for (auto [x, y] : {std::pair{0, 0}, {25, 25}, {48, 48}}) EXPECT_EQ(BackPixel(x, y), ScreenState.WhitePixel);
}

}  // namespace
