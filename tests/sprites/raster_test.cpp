// Stretched, mirrored and row-based blits: where each source row lands, the
// state each animated operation carries between calls, and the refused forms.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "display/display_fixture.h"

using displaytest::DisplayTest;

namespace {

// Pixel (x, y) of the test objects: never 0 (the black key), distinct per column and row.
uint32_t Val(int32_t x, int32_t y) { return 0x0100u + static_cast<uint32_t>(y) * 64u + static_cast<uint32_t>(x); }

class Raster : public DisplayTest {
 protected:
  // A w × h object filled by `value` through one lock; its key is black (the start setting).
  int32_t Object(int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)>& value = Val) {
    const int32_t n = omDraw::CreateObject(w, h, 2);
    EXPECT_GE(n, 4);
    win::IDirectDrawSurface* s = DrawObjectTable[n].surface;
    win::DDSURFACEDESC d;
    EXPECT_EQ(s->Lock(nullptr, &d, win::DDLOCK_WAIT, nullptr), win::DD_OK);
    const int32_t bytes = static_cast<int32_t>(d.ddpfPixelFormat.dwRGBBitCount / 8);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t v = value(x, y);
        std::memcpy(static_cast<uint8_t*>(d.lpSurface) + static_cast<std::ptrdiff_t>(y) * d.lPitch + x * bytes, &v,
                    static_cast<size_t>(bytes));
      }
    s->Unlock(d.lpSurface);
    return n;
  }
  // Where source row `row` starts on back-buffer row `y` (its column 0), or -9999 when it is not there.
  int32_t RowAt(int32_t y, int32_t row, int32_t w) {
    std::vector<uint32_t> line(640);
    win::IDirectDrawSurface* s = ScreenState.BackBuffer;
    win::DDSURFACEDESC d;
    if (s->Lock(nullptr, &d, win::DDLOCK_WAIT, nullptr) != win::DD_OK) return -9999;
    for (int32_t x = 0; x < 640; ++x)
      line[x] = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(d.lpSurface) + y * d.lPitch)[x];
    s->Unlock(d.lpSurface);
    for (int32_t x = -w + 1; x < 640; ++x) {
      bool all = true;
      for (int32_t i = 0; i < w && all; ++i)
        if (x + i >= 0 && x + i < 640) all = line[x + i] == Val(i, row);
      if (all) return x;
    }
    return -9999;
  }
  void Frame(float seconds) { FrameState.FrameSeconds = seconds; }
};

TEST_F(Raster, WaveShiftsRowsByATruncatedCosine) {
  const int32_t o = Object(8, 200);
  Frame(0.25f);
  omDraw::ClearScreen();
  omDraw::DrawWave(100, 0, 10, 0, 100.0f, o, 0, 0, 8, 200, 0);
  // Row j at angle j: 10, 9 (cos 1°), 5 (cos 60° = 0.5000000000000001), 0 at 90°,
  // -4 at 120° (-4.999…: toward zero, not down), -10 at 180°.
  const std::pair<int32_t, int32_t> rows[] = {{0, 10}, {1, 9}, {60, 5}, {90, 0}, {120, -4}, {180, -10}};
  for (auto [j, dx] : rows) EXPECT_EQ(RowAt(j, j, 8), 100 + dx) << "row " << j;
  EXPECT_FLOAT_EQ(RasterState.wave.phase, 25.0f);
  // The next call starts at angle 25: 10 cos 25° = 9.06.
  omDraw::ClearScreen();
  omDraw::DrawWave(100, 50, 10, 0, 100.0f, o, 0, 0, 8, 2, 0);
  EXPECT_EQ(RowAt(50, 0, 8), 109);
  // A divisor makes d rows share one degree: rows 0…3 at angle 0, row 4 at 1.
  RasterState.wave.phase = 0.0f;
  omDraw::ClearScreen();
  omDraw::DrawWave(100, 10, 10, 4, 0.0f, o, 0, 0, 8, 5, 0);
  for (int32_t j = 0; j < 4; ++j) EXPECT_EQ(RowAt(10 + j, j, 8), 110);
  EXPECT_EQ(RowAt(14, 4, 8), 109);
}

TEST_F(Raster, WavePhaseWrapsOnlyAtTheTop) {
  const int32_t o = Object(8, 4);
  Frame(0.25f);
  RasterState.wave.phase = 350.0f;
  omDraw::DrawWave(0, 0, 0, 0, 40.0f, o, 0, 0, 8, 1, 0);
  EXPECT_FLOAT_EQ(RasterState.wave.phase, 0.0f);  // 360 wraps to 0
  RasterState.wave.phase = 10.0f;
  omDraw::DrawWave(0, 0, 0, 0, -100.0f, o, 0, 0, 8, 1, 0);
  EXPECT_FLOAT_EQ(RasterState.wave.phase, -15.0f);  // no wrap below 0
  // trunc(-15.5) is -15 (1000 cos 15° = 965.9), not -16 (961.3).
  RasterState.wave.phase = -15.5f;
  omDraw::ClearScreen();
  omDraw::DrawWave(-600, 0, 1000, 0, 0.0f, o, 0, 0, 8, 1, 0);
  EXPECT_EQ(RowAt(0, 0, 8), 365);
  // Amplitude 0 draws the rectangle unchanged and still advances the phase.
  RasterState.wave.phase = 0.0f;
  omDraw::ClearScreen();
  omDraw::DrawWave(30, 40, 0, 0, 12.0f, o, 0, 0, 8, 4, 0);
  for (int32_t j = 0; j < 4; ++j) EXPECT_EQ(RowAt(40 + j, j, 8), 30);
  EXPECT_FLOAT_EQ(RasterState.wave.phase, 3.0f);
}

TEST_F(Raster, AlternatingWaveCarriesItsSignToTheNextCall) {
  const int32_t o = Object(8, 4);
  Frame(0.0f);
  omDraw::ClearScreen();
  omDraw::DrawWave(100, 0, 10, 0, 0.0f, o, 0, 0, 8, 3, 1);
  EXPECT_EQ(RowAt(0, 0, 8), 110);
  EXPECT_EQ(RowAt(1, 1, 8), 91);  // -9
  EXPECT_EQ(RowAt(2, 2, 8), 109);
  EXPECT_EQ(RasterState.wave.sign, -1);
  // Three rows: the next call's first row swings the other way.
  omDraw::ClearScreen();
  omDraw::DrawWave(100, 0, 10, 0, 0.0f, o, 0, 0, 8, 2, 1);
  EXPECT_EQ(RowAt(0, 0, 8), 90);
  EXPECT_EQ(RowAt(1, 1, 8), 109);
  EXPECT_EQ(RasterState.wave.sign, -1);  // an even count keeps it
}

TEST_F(Raster, RowsKeepTheKeyAndTheClipRectangle) {
  // Column 3 of every row is black: the key leaves the screen's pixel there.
  const int32_t o = Object(8, 10, [](int32_t x, int32_t y) { return x == 3 ? 0u : Val(x, y); });
  Frame(0.0f);
  omDraw::FillRect(0, 0, 640, 480, 0x1234);
  omDraw::SetClipRect(0, 5, 640, 8);
  omDraw::DrawWave(200, 0, 0, 0, 0.0f, o, 0, 0, 8, 10, 0);
  EXPECT_EQ(BackPixel(200, 4), 0x1234u);
  EXPECT_EQ(BackPixel(200, 5), Val(0, 5));
  EXPECT_EQ(BackPixel(203, 5), 0x1234u);
  EXPECT_EQ(BackPixel(207, 7), Val(7, 7));
  EXPECT_EQ(BackPixel(200, 8), 0x1234u);
}

TEST_F(Raster, TiledScrollCoversTheScreenAndWrapsEachOffsetOnce) {
  const int32_t o = Object(64, 32);
  Frame(0.25f);
  omDraw::ClearScreen();
  omDraw::DrawTiledScroll(-40.0f, 20.0f, o, 0, 0, 64, 32);
  EXPECT_EQ(BackPixel(0, 0), Val(0, 0));
  EXPECT_EQ(BackPixel(639, 479), Val(639 % 64, 479 % 32));
  // x: -10 stays; y: 5 is above 0 and wraps to 5 - 32.
  EXPECT_FLOAT_EQ(RasterState.tiledScroll.offsetX, -10.0f);
  EXPECT_FLOAT_EQ(RasterState.tiledScroll.offsetY, -27.0f);
  omDraw::ClearScreen();
  omDraw::DrawTiledScroll(-40.0f, 0.0f, o, 0, 0, 64, 32);
  EXPECT_EQ(BackPixel(0, 0), Val(10, 27));
  EXPECT_EQ(BackPixel(639, 479), Val((639 + 10) % 64, (479 + 27) % 32));
  // Below -W the offset comes back by W: -60 - 10 = -70 → -6.
  RasterState.tiledScroll = {-60.0f, 0.0f};
  omDraw::DrawTiledScroll(-40.0f, 0.0f, o, 0, 0, 64, 32);
  EXPECT_FLOAT_EQ(RasterState.tiledScroll.offsetX, -6.0f);
  // A tile width that does not divide the screen still covers it (640 / 100 + 2 columns).
  const int32_t wide = Object(100, 32);
  RasterState.tiledScroll = {-99.0f, -31.0f};
  omDraw::ClearScreen();
  omDraw::DrawTiledScroll(0.0f, 0.0f, wide, 0, 0, 100, 32);
  EXPECT_EQ(BackPixel(639, 479), Val((639 + 99) % 100, (479 + 31) % 32));
}

TEST_F(Raster, WaveScrollDrawsTheRowsFromTheScrollOnAndWraps) {
  const int32_t o = Object(8, 60);
  Frame(0.25f);
  RasterState.waveScroll.scroll = 10.0f;
  omDraw::ClearScreen();
  // Rows 2…49 (H 48); destination row y + j, the source row number itself.
  omDraw::DrawWaveScroll(100, 20, 0, 0, 0.0f, 20.0f, o, 0, 2, 8, 50);
  EXPECT_EQ(RowAt(22, 12, 8), 100);
  EXPECT_EQ(RowAt(59, 49, 8), 100);
  EXPECT_EQ(RowAt(60, 2, 8), 100);
  EXPECT_EQ(RowAt(69, 11, 8), 100);
  EXPECT_EQ(BackPixel(100, 21), 0u);
  EXPECT_FLOAT_EQ(RasterState.waveScroll.scroll, 5.0f);
  // The scroll wraps once each way into [0, 48).
  RasterState.waveScroll.scroll = 10.0f;
  omDraw::DrawWaveScroll(100, 20, 0, 0, 0.0f, 60.0f, o, 0, 2, 8, 50);
  EXPECT_FLOAT_EQ(RasterState.waveScroll.scroll, 43.0f);
  RasterState.waveScroll.scroll = 10.0f;
  omDraw::DrawWaveScroll(100, 20, 0, 0, 0.0f, -200.0f, o, 0, 2, 8, 50);
  EXPECT_FLOAT_EQ(RasterState.waveScroll.scroll, 12.0f);
  // The wave: row j at angle j.
  RasterState.waveScroll = {0.0f, 0.0f};
  omDraw::ClearScreen();
  omDraw::DrawWaveScroll(100, 0, 10, 0, 100.0f, 0.0f, o, 0, 2, 8, 50);
  EXPECT_EQ(RowAt(2, 2, 8), 109);
  EXPECT_FLOAT_EQ(RasterState.waveScroll.phase, 25.0f);
}

TEST_F(Raster, WaveBandRepeatsTheScrolledBandAcrossTheScreen) {
  const int32_t o = Object(64, 12);
  Frame(0.0f);
  RasterState.waveBand.scroll = 2.0f;
  omDraw::ClearScreen();
  // Rows 3…10 (H 8), screen rows 100…107, amplitude 5: x = 64k + dx - 5.
  omDraw::DrawWaveBand(100, 108, 5, 0, 0.0f, 0.0f, o, 0, 3, 64, 11);
  EXPECT_EQ(BackPixel(0, 100), Val(0, 5));        // band row 2, dx 5
  EXPECT_EQ(BackPixel(0, 101), Val(1, 6));        // dx 4 (cos 1°): one column left
  EXPECT_EQ(BackPixel(639, 101), Val(0, 6));      // the next tile begins at 639
  EXPECT_EQ(BackPixel(0, 106), Val(1, 3));  // band row 8 wraps to 0; dx 4 (cos 6°)
  EXPECT_EQ(BackPixel(0, 99), 0u);
  EXPECT_EQ(BackPixel(0, 108), 0u);
}

TEST_F(Raster, RowBlocksRepeatEachNthRowNTimes) {
  const int32_t o = Object(8, 14);
  omDraw::ClearScreen();
  omDraw::DrawRowBlocks(50, 30, 4, o, 0, 2, 8, 12);
  const int32_t expect[12] = {2, 2, 2, 2, 6, 6, 6, 6, 10, 10, 10, 10};
  for (int32_t k = 0; k < 12; ++k) EXPECT_EQ(RowAt(30 + k, expect[k], 8), 50) << k;
  EXPECT_EQ(BackPixel(50, 42), 0u);
  // No block height: nothing at all.
  omDraw::ClearScreen();
  omDraw::DrawRowBlocks(50, 30, 0, o, 0, 2, 8, 12);
  omDraw::DrawRowBlocks(50, 30, -3, o, 0, 2, 8, 12);
  EXPECT_EQ(BackPixel(50, 30), 0u);
}

TEST_F(Raster, InterlaceSkipsRowsRegularlyOrByRandomGaps) {
  const int32_t o = Object(8, 40);
  omDraw::ClearScreen();
  omDraw::DrawInterlaced(10, 100, 2, o, 0, 3, 8, 10);
  EXPECT_EQ(BackPixel(10, 100), 0u);  // row t itself is not drawn
  EXPECT_EQ(RowAt(102, 5, 8), 10);
  EXPECT_EQ(RowAt(104, 7, 8), 10);
  EXPECT_EQ(RowAt(106, 9, 8), 10);
  EXPECT_EQ(BackPixel(10, 101), 0u);
  EXPECT_EQ(BackPixel(10, 107), 0u);
  omDraw::ClearScreen();
  omDraw::DrawInterlaced(10, 100, 0, o, 0, 3, 8, 10);
  EXPECT_EQ(BackPixel(10, 102), 0u);
  // n = -3: gaps (rand mod 3) + 1, drawn anew for every step.
  std::srand(77);
  std::vector<int32_t> rows;
  for (int32_t j = 3;;) {
    j += std::rand() % 3 + 1;
    if (j >= 40) break;
    rows.push_back(j);
  }
  std::srand(77);
  omDraw::ClearScreen();
  omDraw::DrawInterlaced(10, 100, -3, o, 0, 3, 8, 40);
  size_t next = 0;
  for (int32_t j = 3; j < 40; ++j) {
    const bool drawn = next < rows.size() && rows[next] == j;
    EXPECT_EQ(BackPixel(10, 100 + j - 3), drawn ? Val(0, j) : 0u) << j;
    next += drawn;
  }
}

TEST_F(Raster, JitterShiftsEachRowByRandomOffsets) {
  const int32_t o = Object(8, 6);
  std::srand(5);
  std::vector<int32_t> offsets;
  for (int32_t j = 0; j < 6; ++j) offsets.push_back(std::rand() % 6 - 3);
  std::srand(5);
  omDraw::ClearScreen();
  omDraw::DrawJitter(100, 50, 3, o, 0, 0, 8, 6);
  for (int32_t j = 0; j < 6; ++j) EXPECT_EQ(RowAt(50 + j, j, 8), 100 + offsets[j]) << j;
  // n <= 0 draws the rectangle at once.
  omDraw::ClearScreen();
  omDraw::DrawJitter(100, 50, 0, o, 0, 1, 8, 4);
  for (int32_t j = 0; j < 3; ++j) EXPECT_EQ(RowAt(50 + j, 1 + j, 8), 100);
}

TEST_F(Raster, DrumStretchesAndCompressesRowsAndKeepsItsPhase) {
  // Black pixels too: the drum draws opaque.
  const int32_t o = Object(8, 12, [](int32_t x, int32_t y) { return x == 2 ? 0u : Val(x, y); });
  Frame(0.25f);
  omDraw::FillRect(0, 0, 640, 480, 0x1234);
  // H = 8 from t = 2, but source rows are counted from the object's top.
  // end(i) = trunc(cos(i · 2π / 7) · 4 + 4): 8 6 3 0 0 3 6 8.
  omDraw::DrawDrum(100, 200, 0, 2.0f, o, 0, 2, 8, 10);
  const int32_t expect[9] = {0, 5, 5, 5, 6, 6, 6, 7, 7};
  for (int32_t k = 0; k < 9; ++k) {
    EXPECT_EQ(BackPixel(100, 200 + k), Val(0, expect[k])) << k;
    EXPECT_EQ(BackPixel(102, 200 + k), 0u);
  }
  EXPECT_EQ(BackPixel(100, 209), 0x1234u);
  // Direction 0 runs the phase down and wraps it below 0 by H.
  EXPECT_FLOAT_EQ(RasterState.drum.phase, 7.5f);
  omDraw::DrawDrum(100, 200, 1, 2.0f, o, 0, 2, 8, 10);
  EXPECT_FLOAT_EQ(RasterState.drum.phase, 0.0f);  // 8 wraps to 0
  // Fewer than two rows: refused, nothing drawn, phase kept.
  omDraw::FillRect(0, 0, 640, 480, 0x1234);
  omDraw::DrawDrum(100, 200, 1, 2.0f, o, 0, 2, 8, 3);
  EXPECT_EQ(BackPixel(100, 200), 0x1234u);
  EXPECT_FLOAT_EQ(RasterState.drum.phase, 0.0f);
}

TEST_F(Raster, DrumPhaseShiftsTheCurve) {
  const int32_t o = Object(8, 8);
  RasterState.drum.phase = 0.5f;
  omDraw::ClearScreen();
  omDraw::DrawDrum(0, 0, 1, 0.0f, o, 0, 0, 8, 8);
  // end(i) = trunc(cos((i + 0.5) · 2π / 7) · 4 + 4): 7 4 1 0 1 4 7 7.
  const int32_t expect[8] = {0, 4, 5, 5, 5, 6, 6, 6};
  for (int32_t k = 0; k < 8; ++k) EXPECT_EQ(BackPixel(0, k), Val(0, expect[k])) << k;
  EXPECT_EQ(BackPixel(0, 8), 0u);
}

TEST_F(Raster, RefusedShapesDrawNothingAndKeepTheirState) {
  const int32_t o = Object(8, 8);
  Frame(0.25f);
  omDraw::FillRect(0, 0, 640, 480, 0x1234);
  omDraw::DrawTiledScroll(10.0f, 10.0f, o, 0, 0, 0, 8);
  omDraw::DrawTiledScroll(10.0f, 10.0f, o, 0, 4, 8, 4);
  EXPECT_FLOAT_EQ(RasterState.tiledScroll.offsetX, 0.0f);
  omDraw::DrawWaveScroll(0, 0, 3, 0, 10.0f, 10.0f, o, 0, 0, 0, 8);
  omDraw::DrawWaveBand(0, 100, 3, 0, 10.0f, 10.0f, o, 0, 0, 8, 0);
  EXPECT_FLOAT_EQ(RasterState.waveScroll.phase, 0.0f);
  EXPECT_FLOAT_EQ(RasterState.waveBand.scroll, 0.0f);
  EXPECT_EQ(BackPixel(0, 0), 0x1234u);
  // Far-away numbers end quickly and draw nothing.
  omDraw::DrawWave(0, 0, 5, 0, 0.0f, o, 0, -2000000000, 8, 2000000000, 1);
  omDraw::DrawRowBlocks(0, -2000000000, 2000000000, o, 0, 0, 8, 8);
  omDraw::DrawInterlaced(0, 0, -1, o, 0, -2000000000, 8, 2000000000);
  omDraw::DrawDrum(0, 0, 0, 1.0f, o, 0, -2000000000, 8, 2000000000);
  EXPECT_EQ(BackPixel(0, 479), Val(0, 0));  // the drum's first row reaches the screen's bottom
  omDraw::DrawWaveBand(-2000000000, 2000000000, 3, 0, 0.0f, 0.0f, o, 0, 0, 8, 8);
  omDraw::DrawJitter(2000000000, 0, 2000000000, o, 0, 0, 8, 8);
  // A phase that ran far away still gives an angle.
  RasterState.wave.phase = 1e30f;
  omDraw::DrawWave(0, 0, 5, 0, 0.0f, o, 0, 0, 8, 1, 0);
}

TEST_F(Raster, MirroredModesFlipAndSkipBlack) {
  // A 4 × 3 picture with one black pixel at (1, 0).
  const int32_t o = Object(6, 5, [](int32_t x, int32_t y) { return x == 2 && y == 1 ? 0u : Val(x, y); });
  struct Case {
    int32_t mode;
    bool flipX, flipY;
  };
  for (const Case c : {Case{0, false, false}, Case{1, true, false}, Case{2, false, true}, Case{3, true, true}}) {
    omDraw::FillRect(0, 0, 640, 480, 0x1234);
    // Rectangle (1, 1)–(5, 4): 4 × 3.
    EXPECT_EQ(omDraw::DrawMirrored(10, 20, c.mode, o, 1, 1, 5, 4), 1);
    for (int32_t j = 0; j < 3; ++j)
      for (int32_t i = 0; i < 4; ++i) {
        const int32_t sx = c.flipX ? 4 - i : 1 + i, sy = c.flipY ? 3 - j : 1 + j;
        const uint32_t want = sx == 2 && sy == 1 ? 0x1234u : Val(sx, sy);
        EXPECT_EQ(BackPixel(10 + i, 20 + j), want) << c.mode << " " << i << "," << j;
      }
    EXPECT_EQ(BackPixel(14, 20), 0x1234u);
    EXPECT_EQ(BackPixel(10, 23), 0x1234u);
  }
  omDraw::FillRect(0, 0, 640, 480, 0x1234);
  EXPECT_EQ(omDraw::DrawMirrored(10, 20, 4, o, 1, 1, 5, 4), 1);
  EXPECT_EQ(omDraw::DrawMirrored(10, 20, -1, o, 1, 1, 5, 4), 1);
  EXPECT_EQ(BackPixel(10, 20), 0x1234u);
}

TEST_F(Raster, MirroredClipsAtEveryEdge) {
  const int32_t o = Object(20, 10);
  // Mode 1 at (-5, 0), 20 wide: source columns r - 6 … l at x 0 … 14.
  omDraw::ClearScreen();
  EXPECT_EQ(omDraw::DrawMirrored(-5, 0, 1, o, 0, 0, 20, 10), 1);
  for (int32_t x = 0; x < 15; ++x) EXPECT_EQ(BackPixel(x, 0), Val(14 - x, 0)) << x;
  EXPECT_EQ(BackPixel(15, 0), 0u);
  // Right edge: x 630…639 show the first ten of the mirrored columns.
  omDraw::ClearScreen();
  EXPECT_EQ(omDraw::DrawMirrored(630, 0, 1, o, 0, 0, 20, 10), 1);
  EXPECT_EQ(BackPixel(630, 0), Val(19, 0));
  EXPECT_EQ(BackPixel(639, 0), Val(10, 0));
  // Top edge, flipped: row 0 of the screen is the rectangle's second row from the bottom.
  omDraw::ClearScreen();
  EXPECT_EQ(omDraw::DrawMirrored(0, -1, 2, o, 0, 0, 20, 10), 1);
  EXPECT_EQ(BackPixel(0, 0), Val(0, 8));
  EXPECT_EQ(BackPixel(0, 8), Val(0, 0));
  EXPECT_EQ(BackPixel(0, 9), 0u);
  // Bottom edge and the clip rectangle.
  omDraw::ClearScreen();
  EXPECT_EQ(omDraw::DrawMirrored(0, 475, 3, o, 0, 0, 20, 10), 1);
  EXPECT_EQ(BackPixel(0, 475), Val(19, 9));
  EXPECT_EQ(BackPixel(0, 479), Val(19, 5));
  omDraw::SetClipRect(100, 100, 105, 103);
  omDraw::ClearScreen();
  EXPECT_EQ(omDraw::DrawMirrored(98, 98, 0, o, 0, 0, 20, 10), 1);
  EXPECT_EQ(BackPixel(100, 100), Val(2, 2));
  EXPECT_EQ(BackPixel(104, 102), Val(6, 4));
  EXPECT_EQ(BackPixel(105, 102), 0u);
  EXPECT_EQ(BackPixel(104, 103), 0u);
  // Entirely outside: 1 without locking; a source rectangle leaving the object draws nothing.
  const int32_t locks = plat::test::LockCount(true);
  EXPECT_EQ(omDraw::DrawMirrored(700, 0, 0, o, 0, 0, 20, 10), 1);
  EXPECT_EQ(plat::test::LockCount(true), locks);
  omDraw::SetClipRect(0, 0, 640, 480);
  omDraw::ClearScreen();
  EXPECT_EQ(omDraw::DrawMirrored(0, 0, 1, o, 5, 0, 25, 10), 1);
  EXPECT_EQ(BackPixel(0, 0), 0u);
}

TEST_F(Raster, MirroredLockFailures) {
  const int32_t o = Object(4, 4);
  omDraw::ClearScreen();
  plat::test::FailDisplayCall(plat::test::DisplayCall::Lock);
  EXPECT_EQ(omDraw::DrawMirrored(0, 0, 0, o, 0, 0, 4, 4), 0);
  plat::test::FailDisplayCall(plat::test::DisplayCall::Lock, 1);
  EXPECT_EQ(omDraw::DrawMirrored(0, 0, 0, o, 0, 0, 4, 4), 0);
  EXPECT_EQ(BackPixel(0, 0), 0u);  // the object was unlocked again
  EXPECT_EQ(omDraw::DrawMirrored(0, 0, 0, o, 0, 0, 4, 4), 1);
  EXPECT_EQ(BackPixel(0, 0), Val(0, 0));
}

TEST_F(Raster, StretchedThroughTheBlitterKeepsTheSourceKeyAndIgnoresTheClip) {
  ASSERT_EQ(ScreenState.CanStretch, 1);
  const int32_t o = Object(2, 2, [](int32_t x, int32_t y) { return x == 1 && y == 1 ? 0u : Val(x, y); });
  omDraw::FillRect(0, 0, 640, 480, 0x1234);
  omDraw::SetClipRect(0, 0, 1, 1);
  EXPECT_EQ(omDraw::DrawStretchedKeyed(10, 10, o, 0, 0, 2, 2, 4, 4), win::DD_OK);
  EXPECT_EQ(BackPixel(10, 10), Val(0, 0));
  EXPECT_EQ(BackPixel(13, 11), Val(1, 0));
  EXPECT_EQ(BackPixel(11, 13), Val(0, 1));
  EXPECT_EQ(BackPixel(13, 13), 0x1234u);
  omDraw::DrawStretched(20, 10, o, 0, 0, 2, 2, 4, 4);
  EXPECT_EQ(BackPixel(23, 13), 0u);
  // Outside the back buffer the blitter refuses.
  EXPECT_EQ(omDraw::DrawStretchedKeyed(630, 10, o, 0, 0, 2, 2, 40, 4), win::DDERR_INVALIDRECT);
}

TEST_F(Raster, StretchedThroughGdiMakesBlackTransparentWhateverTheKey) {
  ScreenState.CanStretch = 0;
  const int32_t magenta = 0xF81F;
  const int32_t o = Object(2, 2, [&](int32_t x, int32_t y) {
    if (x == 1 && y == 1) return 0u;
    if (x == 1 && y == 0) return static_cast<uint32_t>(magenta);
    return Val(x, y);
  });
  omDraw::SetObjectKey(o, 0xFF00FF);
  omDraw::FillRect(0, 0, 640, 480, 0x1234);
  omDraw::SetClipRect(0, 0, 640, 480);
  EXPECT_EQ(omDraw::DrawStretchedKeyed(10, 10, o, 0, 0, 2, 2, 4, 4), win::DD_OK);
  EXPECT_EQ(BackPixel(10, 10), Val(0, 0));
  EXPECT_EQ(BackPixel(13, 10), static_cast<uint32_t>(magenta));  // the object's key is drawn
  EXPECT_EQ(BackPixel(13, 13), 0x1234u);                          // black is the work object's key
  // The opaque form draws black too, and the clip rectangle applies on this path.
  omDraw::SetClipRect(0, 0, 22, 480);
  omDraw::DrawStretched(20, 10, o, 0, 0, 2, 2, 4, 4);
  EXPECT_EQ(BackPixel(21, 13), Val(0, 1));
  EXPECT_EQ(BackPixel(22, 10), 0x1234u);
  // A GetDC failure leaves the screen alone.
  plat::test::FailDisplayCall(plat::test::DisplayCall::GetDC);
  EXPECT_NE(omDraw::DrawStretchedKeyed(100, 100, o, 0, 0, 2, 2, 4, 4), win::DD_OK);
  EXPECT_EQ(BackPixel(100, 100), 0x1234u);
}

TEST_F(Raster, RowBlitsWorkAtEveryDepthAndMirroredOnlyAt16Bits) {
  Start(32);
  const int32_t o = Object(8, 4, [](int32_t x, int32_t y) { return 0x00100000u + Val(x, y); });
  omDraw::ClearScreen();
  omDraw::DrawWave(10, 10, 0, 0, 0.0f, o, 0, 0, 8, 4, 0);
  EXPECT_EQ(BackPixel(10, 13), 0x00100000u + Val(0, 3));
  EXPECT_EQ(omDraw::DrawStretchedKeyed(100, 100, o, 0, 0, 8, 4, 16, 8), win::DD_OK);
  EXPECT_EQ(BackPixel(115, 107), 0x00100000u + Val(7, 3));
  omDraw::ClearScreen();
  EXPECT_EQ(omDraw::DrawMirrored(0, 0, 1, o, 0, 0, 8, 4), 1);
  EXPECT_EQ(BackPixel(0, 0), 0u);
  // The 5-5-5 desktop counts as 16 bits.
  Start(15);
  const int32_t p = Object(4, 1);
  omDraw::ClearScreen();
  EXPECT_EQ(omDraw::DrawMirrored(0, 0, 1, p, 0, 0, 4, 1), 1);
  EXPECT_EQ(BackPixel(0, 0), Val(3, 0));
}

}  // namespace
