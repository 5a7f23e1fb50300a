// Stretched, mirrored and row-based blits: where each source row lands, the
// state each animated operation carries between calls, and the refused forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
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

// The drum's i + phase is summed in float (the float phase as it is, then
// widened for the cosine): with H = 20 and phase 18.9471, row 14 ends at 8,
// where a sum in double would end at 9.
TEST_F(Raster, DrumSumsRowAndPhaseInFloat) {
  const int32_t o = Object(8, 20);
  Frame(0.0f);
  for (const float phase : {18.9471f, 5.3841f, 0.0f}) {
    SCOPED_TRACE(phase);
    const int32_t h = phase == 5.3841f ? 44 : 20;
    const int32_t rows = std::min(h, 20);
    std::vector<int32_t> shown(static_cast<size_t>(h) + 1, -1);  // the curve reaches H itself
    int64_t start = 0;
    for (int32_t i = 0; i < rows; ++i) {
      const float turn = static_cast<float>(i) + phase;
      const int64_t end = static_cast<int64_t>(std::cos(static_cast<double>(turn) * 3.141592653589793 * 2 / (h - 1)) *
                                                   (h / 2) +
                                               (h / 2));
      for (int64_t k = start; k <= end; ++k) shown[static_cast<size_t>(k)] = i;
      start = end + 1;
    }
    RasterState.drum.phase = phase;
    omDraw::FillRect(0, 0, 640, 480, 0x1234);
    omDraw::DrawDrum(100, 100, 1, 0.0f, o, 0, 0, 8, h);
    for (int32_t k = 0; k <= h; ++k)
      EXPECT_EQ(BackPixel(100, 100 + k), shown[static_cast<size_t>(k)] < 0 ? 0x1234u : Val(0, shown[static_cast<size_t>(k)]))
          << "row " << k;
  }
}

TEST_F(Raster, RefusedShapesDrawNothingAndKeepTheirState) {
  const int32_t o = Object(8, 8);
  Frame(0.25f);
  omDraw::FillRect(0, 0, 640, 480, 0x1234);
  omDraw::DrawTiledScroll(10.0f, 10.0f, o, 0, 0, 0, 8);
  omDraw::DrawTiledScroll(10.0f, 10.0f, o, 0, 4, 8, 4);
  EXPECT_FLOAT_EQ(RasterState.tiledScroll.offsetX, 0.0f);
  omDraw::DrawWaveBand(0, 100, 3, 0, 10.0f, 10.0f, o, 0, 0, 8, 0);
  EXPECT_FLOAT_EQ(RasterState.waveBand.scroll, 0.0f);
  // The wave scroll has no tiles: a zero width draws nothing but moves on
  // (phase 0 + 2.5; scroll 0 - 2.5 wraps by H = 8).
  omDraw::DrawWaveScroll(0, 0, 3, 0, 10.0f, 10.0f, o, 0, 0, 0, 8);
  EXPECT_FLOAT_EQ(RasterState.waveScroll.phase, 2.5f);
  EXPECT_FLOAT_EQ(RasterState.waveScroll.scroll, 5.5f);
  EXPECT_EQ(BackPixel(0, 0), 0x1234u);
  // Far-away numbers end quickly and draw nothing.
  omDraw::DrawWave(0, 0, 5, 0, 0.0f, o, 0, -2000000000, 8, 2000000000, 1);
  omDraw::DrawRowBlocks(0, -2000000000, 2000000000, o, 0, 0, 8, 8);
  omDraw::DrawInterlaced(0, 0, -1, o, 0, -2000000000, 8, 2000000000);
  std::srand(99);
  const int32_t first = std::rand();
  std::srand(99);
  omDraw::DrawJitter(0, 0, 1, o, 0, -2000000000, 8, 2000000000);
  omDraw::DrawInterlaced(0, 0, -3, o, 0, -1, 8, 1048576);
  EXPECT_EQ(std::rand(), first) << "a refused walk takes no number";
  omDraw::DrawDrum(0, 0, 0, 1.0f, o, 0, -2000000000, 8, 2000000000);
  EXPECT_EQ(BackPixel(0, 479), Val(0, 0));  // the drum's first row reaches the screen's bottom
  omDraw::DrawWaveBand(-2000000000, 2000000000, 3, 0, 0.0f, 0.0f, o, 0, 0, 8, 8);
  omDraw::DrawJitter(2000000000, 0, 2000000000, o, 0, 0, 8, 8);
  // A phase that ran far away still gives an angle.
  RasterState.wave.phase = 1e30f;
  omDraw::DrawWave(0, 0, 5, 0, 0.0f, o, 0, 0, 8, 1, 0);
}

// The random row effects take their numbers for every row (or gap) from t to
// b - 1, whether or not the row can be drawn: the rows drawn and the generator
// left behind are those of the walk as written, even with rows above or below
// the screen and rows outside the object.
struct RandomRowsCase {
  const char* what;
  int32_t x, y, n, t, b, objectRows;
};

TEST_F(Raster, RandomRowsWalkEveryRowFromTopToBottom) {
  const RandomRowsCase interlaced[] = {
      {"rows above the screen", 100, -30, -4, 0, 90, 90},
      {"rows below the screen", 100, 440, -3, 0, 90, 90},
      {"rows above the object", 50, 20, -5, -37, 60, 40},
      {"rows below the object", 50, 20, -2, 3, 61, 20},
  };
  for (const RandomRowsCase& c : interlaced) {
    SCOPED_TRACE(c.what);
    const int32_t o = Object(8, c.objectRows);
    std::srand(2024);
    std::vector<int64_t> rows;
    for (int64_t j = c.t;;) {
      j += std::rand() % -c.n + 1;
      if (j >= c.b) break;
      rows.push_back(j);
    }
    const int32_t after = std::rand();
    std::srand(2024);
    omDraw::ClearScreen();
    omDraw::DrawInterlaced(c.x, c.y, c.n, o, 0, c.t, 8, c.b);
    EXPECT_EQ(std::rand(), after) << "the generator is where the walk leaves it";
    size_t next = 0;
    for (int64_t j = c.t; j < c.b; ++j) {
      const int64_t screenRow = c.y + (j - c.t);
      const bool walked = next < rows.size() && rows[next] == j;
      next += walked;
      if (screenRow < 0 || screenRow >= 480) continue;
      const bool drawn = walked && j >= 0 && j < c.objectRows;
      if (drawn) EXPECT_EQ(RowAt(static_cast<int32_t>(screenRow), static_cast<int32_t>(j), 8), c.x) << "row " << j;
      else EXPECT_EQ(BackPixel(c.x, static_cast<int32_t>(screenRow)), 0u) << "row " << j;
    }
  }
  const RandomRowsCase jitter[] = {
      {"rows above the object", 100, 100, 3, -5, 10, 20},
      {"rows below the object and the screen", 300, 470, 4, 12, 30, 20},
      {"rows above the screen", 30, -6, 2, 0, 11, 11},
  };
  for (const RandomRowsCase& c : jitter) {
    SCOPED_TRACE(c.what);
    const int32_t o = Object(8, c.objectRows);
    std::srand(2024);
    std::vector<int32_t> offsets;
    for (int32_t j = c.t; j < c.b; ++j) offsets.push_back(std::rand() % (2 * c.n) - c.n);
    const int32_t after = std::rand();
    std::srand(2024);
    omDraw::ClearScreen();
    omDraw::DrawJitter(c.x, c.y, c.n, o, 0, c.t, 8, c.b);
    EXPECT_EQ(std::rand(), after) << "one number for every row from t to b - 1";
    for (int32_t j = std::max(c.t, 0); j < std::min(c.b, c.objectRows); ++j) {
      const int32_t screenRow = c.y + (j - c.t);
      if (screenRow < 0 || screenRow >= 480) continue;
      EXPECT_EQ(RowAt(screenRow, j, 8), c.x + offsets[static_cast<size_t>(j - c.t)]) << "row " << j;
    }
  }
}

// DrawWave with a rectangle below the object's top: the row lands at
// y + (j - t), its angle is the source row j itself (/ divisor) plus the
// phase, and the alternating sign starts with the stored sign at row t, even
// where rows above the object (t < 0) or below it are not drawn; the sign
// left for the next call counts every row from t to b - 1.
TEST_F(Raster, WaveRowsBelowTheTopKeepTheirOwnAngleAndSwingFromTheFirstRow) {
  const int32_t o = Object(8, 40);
  Frame(0.0f);
  struct Case {
    int32_t t, b, amplitude, divisor, alternate, sign;
    float phase;
  };
  const Case cases[] = {
      {7, 15, 10, 0, 0, 1, 20.0f},  {7, 15, 10, 0, 1, 1, 20.0f},  {9, 17, 60, 3, 1, -1, 20.5f},
      {13, 20, 60, 4, 0, 1, 300.0f}, {4, 11, 25, 0, 1, -1, 41.0f},
      // Three rows above the object: row 0 is the fourth to swing.
      {-3, 6, 40, 0, 1, 1, 20.0f},
      // Nine rows, the last three below the object's 40: six are drawn, yet the sign turns.
      {34, 43, 40, 0, 1, -1, 20.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "t " << c.t << " divisor " << c.divisor << " alternate " << c.alternate);
    RasterState.wave.phase = c.phase;
    RasterState.wave.sign = c.sign;
    omDraw::ClearScreen();
    omDraw::DrawWave(200, 50, c.amplitude, c.divisor, 0.0f, o, 0, c.t, 8, c.b, c.alternate);
    int32_t sign = c.sign;
    for (int32_t j = c.t; j < c.b; ++j) {
      const int32_t angle = (c.divisor != 0 ? j / c.divisor : j) + static_cast<int32_t>(c.phase);
      int32_t dx = static_cast<int32_t>(c.amplitude * std::cos(angle * 6.283185307179586 / 360.0));
      if (c.alternate) {
        dx *= sign;
        sign = -sign;
      }
      if (j >= 0 && j < 40) {
        EXPECT_EQ(RowAt(50 + (j - c.t), j, 8), 200 + dx) << "row " << j;
      }
    }
    EXPECT_EQ(RasterState.wave.sign, c.alternate ? sign : c.sign);
  }
}

// Each scroll wraps once and at exact equality: the wave scroll and the wave
// band when the scroll reaches H (≥), not below 0 at 0; the tiled scroll below
// -W (<), not at -W, and above 0 (>), not at 0.
TEST_F(Raster, ScrollsWrapAtTheirExactEdges) {
  const int32_t o = Object(8, 60);
  Frame(0.25f);
  struct Case {
    float start, speed, after;
  };
  // H = 48 (rows 2 … 49); the scroll runs against its speed.
  const Case rows[] = {{10.0f, -152.0f, 0.0f}, {10.0f, -151.0f, 47.75f}, {10.0f, 40.0f, 0.0f}, {10.0f, 44.0f, 47.0f}};
  for (const Case& c : rows) {
    RasterState.waveScroll.scroll = c.start;
    omDraw::DrawWaveScroll(100, 20, 0, 0, 0.0f, c.speed, o, 0, 2, 8, 50);
    EXPECT_FLOAT_EQ(RasterState.waveScroll.scroll, c.after) << "wave scroll, speed " << c.speed;
    RasterState.waveBand.scroll = c.start;
    omDraw::DrawWaveBand(100, 110, 0, 0, 0.0f, c.speed, o, 0, 2, 8, 50);
    EXPECT_FLOAT_EQ(RasterState.waveBand.scroll, c.after) << "wave band, speed " << c.speed;
  }
  // A 64 × 30 tile: -24 - 40 = -64 stays, -24 - 41 = -65 wraps to -1,
  // -24 + 24 = 0 stays, -24 + 25 = 1 wraps to -63 (and the same down with 30).
  const int32_t tile = Object(64, 30);
  const Case across[] = {{-24.0f, -160.0f, -64.0f}, {-24.0f, -164.0f, -1.0f}, {-24.0f, 96.0f, 0.0f},
                         {-24.0f, 100.0f, -63.0f}};
  for (const Case& c : across) {
    RasterState.tiledScroll = {c.start, -10.0f};
    omDraw::DrawTiledScroll(c.speed, 0.0f, tile, 0, 0, 64, 30);
    EXPECT_FLOAT_EQ(RasterState.tiledScroll.offsetX, c.after) << "across, speed " << c.speed;
  }
  const Case down[] = {{-24.0f, -24.0f, -30.0f}, {-24.0f, -28.0f, -1.0f}, {-24.0f, 96.0f, 0.0f},
                       {-24.0f, 100.0f, -29.0f}};
  for (const Case& c : down) {
    RasterState.tiledScroll = {-10.0f, c.start};
    omDraw::DrawTiledScroll(0.0f, c.speed, tile, 0, 0, 64, 30);
    EXPECT_FLOAT_EQ(RasterState.tiledScroll.offsetY, c.after) << "down, speed " << c.speed;
  }
  // A tile height that does not divide the screen (480 / 100 + 2 rows of
  // tiles, the last at 401) still covers the bottom rows at the lowest offset.
  const int32_t tall = Object(8, 100);
  Frame(0.0f);
  RasterState.tiledScroll = {-7.0f, -99.0f};
  omDraw::ClearScreen();
  omDraw::DrawTiledScroll(0.0f, 0.0f, tall, 0, 0, 8, 100);
  for (int32_t y : {400, 401, 450, 479}) EXPECT_EQ(BackPixel(1, y), Val(0, (y + 99) % 100)) << y;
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

// Without a stretching blitter the picture is stretched into the work object,
// which holds only its own 640 × 480: a destination larger than that shows the
// part the work object holds, from the destination's corner (the whole size
// would be a blit from outside the work object, refused, drawing nothing).
TEST_F(Raster, StretchedThroughGdiPastTheWorkObjectDrawsThePartItHolds) {
  ScreenState.CanStretch = 0;
  ASSERT_EQ(DrawObjectTable[0].width, 640);
  ASSERT_EQ(DrawObjectTable[0].height, 480);
  const int32_t o = Object(100, 100);
  struct Case {
    int32_t x, y;
    bool keyed;
  };
  for (const Case c : {Case{0, 0, true}, Case{0, 0, false}, Case{-50, -30, true}, Case{7, 11, false}}) {
    SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y << (c.keyed ? " keyed" : " opaque"));
    omDraw::FillRect(0, 0, 640, 480, 0x1234);
    if (c.keyed) EXPECT_EQ(omDraw::DrawStretchedKeyed(c.x, c.y, o, 0, 0, 100, 100, 900, 500), win::DD_OK);
    else omDraw::DrawStretched(c.x, c.y, o, 0, 0, 100, 100, 900, 500);
    // Screen pixel (x, y) shows work pixel (x - c.x, y - c.y) while that lies inside 640 × 480.
    for (auto [x, y] : {std::pair{0, 0}, {639, 0}, {0, 479}, {639, 479}, {333, 250}, {589, 449}, {590, 450}}) {
      const int32_t wx = x - c.x, wy = y - c.y;
      const bool held = wx >= 0 && wx < 640 && wy >= 0 && wy < 480;
      EXPECT_EQ(BackPixel(x, y), held ? Val(wx * 100 / 900, wy * 100 / 500) : 0x1234u) << x << "," << y;
    }
  }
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

namespace {
// The back buffer's 16-bit pixels, row by row.
std::vector<uint16_t> BackPixels() {
  std::vector<uint16_t> out(640 * 480);
  win::IDirectDrawSurface* s = ScreenState.BackBuffer;
  win::DDSURFACEDESC d;
  if (s->Lock(nullptr, &d, win::DDLOCK_WAIT, nullptr) != win::DD_OK) return {};
  for (int32_t y = 0; y < 480; ++y)
    std::memcpy(out.data() + y * 640, static_cast<const uint8_t*>(d.lpSurface) + y * d.lPitch, 640 * 2);
  s->Unlock(d.lpSurface);
  return out;
}
}  // namespace

// The band drawn row by row, one keyed blit per tile, as the rule reads,
// against the operation (which joins rows into runs) over random bands, shifts,
// divisors, scrolls and clip rectangles.
TEST_F(Raster, WaveBandMatchesOneBlitPerRowAndTile) {
  std::srand(77);
  const int32_t o = Object(200, 37, [](int32_t x, int32_t y) { return (x * 7 + y * 13) % 5 == 0 ? 0u : Val(x, y); });
  for (int32_t round = 0; round < 24; ++round) {
    const int32_t top = std::rand() % 600 - 60, bottom = top + std::rand() % 500;
    const int32_t amplitude = std::rand() % 40 - 10, divisor = std::rand() % 6 - 2;
    const int32_t l = std::rand() % 50, t = std::rand() % 20 - 4, r = l + 1 + std::rand() % 150,
                  b = t + 1 + std::rand() % 30;
    const float phase = static_cast<float>(std::rand() % 720) / 2.0f, scroll = static_cast<float>(std::rand() % (b - t));
    omDraw::SetClipRect(std::rand() % 100, std::rand() % 100, 640 - std::rand() % 100, 480 - std::rand() % 100);
    Frame(0.0f);
    omDraw::FillRect(0, 0, 640, 480, 0x1234);
    RasterState.waveBand.phase = phase;
    RasterState.waveBand.scroll = scroll;
    omDraw::DrawWaveBand(top, bottom, amplitude, divisor, 0.0f, 0.0f, o, l, t, r, b);
    const std::vector<uint16_t> got = BackPixels();

    omDraw::FillRect(0, 0, 640, 480, 0x1234);
    const int64_t h = b - t, w = r - l;
    for (int64_t i = 0; i < bottom - top; ++i) {
      if (top + i < 0 || top + i >= 480) continue;
      int64_t band = i % h + static_cast<int64_t>(scroll);
      if (band > h - 1) band -= h;
      const int64_t source = t + band;
      if (source < 0 || source >= 37) continue;
      const int64_t angle = (divisor != 0 ? i / divisor : i) + static_cast<int64_t>(phase);
      const int64_t dx =
          static_cast<int64_t>(amplitude * std::cos(static_cast<double>(angle) * 6.283185307179586 / 360.0));
      for (int64_t k = 0; k < 640 / w + 2; ++k)
        omDraw::DrawKeyed(static_cast<int32_t>(w * k + dx - amplitude), static_cast<int32_t>(top + i), o, l,
                          static_cast<int32_t>(source), r, static_cast<int32_t>(source + 1));
    }
    EXPECT_EQ(got, BackPixels()) << "round " << round;
  }
  omDraw::SetClipRect(0, 0, 640, 480);
}
