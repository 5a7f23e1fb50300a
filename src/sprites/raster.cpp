// Stretched, mirrored and raster-effect blits: an object rectangle drawn onto
// the back buffer stretched, mirrored, or cut into rows that are shifted for
// waves, scrolling tiles, interlace, jitter and a rolling drum. The row-based
// effects draw every row with the clipped blits, so ClipRect, colour keys and
// the lost-surface restore apply row by row.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

#include "om/display.h"
#include "om/shell.h"
#include "om/sprites.h"
#include "pixels/effect_frame.h"
#include "pixels/object_surface.h"
#include "pixels/screen_frame.h"

RasterStateRecord RasterState;

namespace {

// trunc() into an int. A phase or scroll that has run for ages (or is NaN)
// stays inside int's range instead of overflowing the conversion.
int64_t Trunc(double v) {
  if (!(v == v)) return 0;
  constexpr double Limit = 4611686018427387904.0;  // 2^62
  return static_cast<int64_t>(std::clamp(v, -Limit, Limit));
}
int32_t Trunc32(double v) {
  return static_cast<int32_t>(std::clamp<int64_t>(Trunc(v), std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// A position handed to the blits. Far beyond any surface it is held at ±2^30,
// where it still draws nothing and the blits' own arithmetic cannot overflow.
int32_t Place(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -(int64_t{1} << 30), int64_t{1} << 30)); }

// Whole degrees to radians in the order the wave formulas give.
double Radians(int64_t degrees) { return static_cast<double>(degrees) * 6.283185307179586 / 360.0; }

// std::cos of whole degrees, remembered: a wave's rows meet the same angles
// frame after frame, and the cosine would cost more than the row's blit.
double CosDegrees(int64_t degrees) {
  struct Slot {
    int64_t degrees;
    double value;
  };
  static std::array<Slot, 4096> memo = [] {
    std::array<Slot, 4096> m;
    for (Slot& s : m) s = {std::numeric_limits<int64_t>::min(), 0.0};
    return m;
  }();
  Slot& s = memo[static_cast<uint64_t>(degrees) & 4095];
  if (s.degrees != degrees) s = {degrees, std::cos(Radians(degrees))};
  return s.value;
}

// The horizontal shift of a wave row: amplitude × cos of (row / divisor, or row) + phase degrees.
int64_t WaveShift(int32_t amplitude, int32_t divisor, int64_t row, int32_t phase) {
  const int64_t angle = (divisor != 0 ? row / divisor : row) + phase;
  return Trunc(static_cast<double>(amplitude) * CosDegrees(angle));
}

// Source rows outside the object and destination rows outside the back
// buffer draw nothing, so the row loops walk only the rows that can: this
// keeps their time bounded by the surfaces, not by the numbers passed in.
int64_t ObjectRows(int32_t object) {
  return pixels::SurfaceOf(object) ? DrawObjectTable[object].height : 0;
}
int64_t ScreenRows() { return std::max(ScreenState.ScreenHeight, 0); }

// The random row effects take rand() for every row (or gap) of t .. b - 1,
// drawable or not. A rectangle taller than this, 16 times the tallest object,
// is refused: its walk would only spend the generator for seconds on end.
constexpr int64_t RandomWalkRows = int64_t{1} << 20;
bool RandomWalkFits(int32_t t, int32_t b) { return int64_t{b} - t <= RandomWalkRows; }

// Draws source row j at (x, y) with the colour key.
void DrawRow(int64_t x, int64_t y, int32_t object, int32_t l, int64_t j, int32_t r) {
  const int32_t row = static_cast<int32_t>(j);
  omDraw::DrawKeyed(Place(x), Place(y), object, l, row, r, row + 1);
}

// Draws source rows j .. j + n - 1 at (x, y) with the colour key.
void DrawRows(int64_t x, int64_t y, int32_t object, int32_t l, int64_t j, int64_t n, int32_t r) {
  omDraw::DrawKeyed(Place(x), Place(y), object, l, static_cast<int32_t>(j), r, static_cast<int32_t>(j + n));
}

void AdvanceWave(float& phase, float speed) {
  phase += FrameState.FrameSeconds * speed;
  if (phase >= 360.0f) phase -= 360.0f;
}

// Scroll runs the other way from the speed and wraps once each way into [0, H).
void AdvanceScroll(float& scroll, float speed, int64_t h) {
  scroll -= FrameState.FrameSeconds * speed;
  if (scroll < 0.0f) scroll += static_cast<float>(h);
  if (scroll >= static_cast<float>(h)) scroll -= static_cast<float>(h);
}

win::HRESULT Stretch(int32_t x, int32_t y, int32_t object, int32_t l, int32_t t, int32_t r, int32_t b, int32_t w,
                     int32_t h, bool keyed) {
  win::IDirectDrawSurface* source = pixels::SurfaceOf(object);
  if (ScreenState.CanStretch) {
    win::IDirectDrawSurface* back = ScreenState.BackBuffer;
    if (!back || !source) return win::DDERR_INVALIDOBJECT;
    const win::RECT dest{x, y, Place(int64_t{x} + w), Place(int64_t{y} + h)};
    const win::RECT from{l, t, r, b};
    const win::HRESULT hr =
        back->Blt(&dest, source, &from, keyed ? win::DDBLT_KEYSRC | win::DDBLT_WAIT : win::DDBLT_WAIT, nullptr);
    if (hr == win::DDERR_SURFACELOST) return omDraw::RestoreObjects();
    return hr;
  }
  // Without a stretching blitter GDI stretches into the work object, whose key is black.
  win::IDirectDrawSurface* work = pixels::SurfaceOf(0);
  if (!work || !source) return win::DDERR_INVALIDOBJECT;
  win::HDC workDC = nullptr, sourceDC = nullptr;
  win::HRESULT hr = work->GetDC(&workDC);
  if (hr == win::DD_OK) {
    hr = source->GetDC(&sourceDC);
    if (hr != win::DD_OK) work->ReleaseDC(workDC);
  }
  if (hr == win::DDERR_SURFACELOST) return omDraw::RestoreObjects();
  if (hr != win::DD_OK) return hr;
  win::StretchBlt(workDC, 0, 0, w, h, sourceDC, l, t, static_cast<int32_t>(int64_t{r} - l),
                  static_cast<int32_t>(int64_t{b} - t), win::SRCCOPY);
  source->ReleaseDC(sourceDC);
  work->ReleaseDC(workDC);
  // What lies beyond the work object was not stretched: draw the part it holds.
  const int32_t dw = std::min<int32_t>(w, DrawObjectTable[0].width);
  const int32_t dh = std::min<int32_t>(h, DrawObjectTable[0].height);
  return keyed ? omDraw::DrawKeyed(x, y, 0, 0, 0, dw, dh) : omDraw::DrawOpaque(x, y, 0, 0, 0, dw, dh);
}

// The mirrored copy's rows, kept apart from the locks so that the walk is a plain vector loop.
template <int32_t ColStep>
OM_WIDE_CLONES void CopyMirrored(const uint16_t* s, std::ptrdiff_t sourceRow, uint16_t* d, std::ptrdiff_t destRow,
                                uint32_t w, uint32_t h) {
  pixels::WalkRows<ColStep>(s, sourceRow, d, destRow, w, h, [](uint16_t p, uint16_t) { return p; });
}

}  // namespace

namespace omDraw {

void DrawWave(int32_t x, int32_t y, int32_t amplitude, int32_t divisor, float speed, int32_t object, int32_t l,
              int32_t t, int32_t r, int32_t b, int32_t alternate) {
  RasterStateRecord::Wave& s = RasterState.wave;
  const int32_t phase = Trunc32(s.phase);
  const int64_t first = std::max<int64_t>(t, 0), end = std::min<int64_t>(b, ObjectRows(object));
  for (int64_t j = first; j < end; ++j) {
    int64_t dx = WaveShift(amplitude, divisor, j, phase);
    // Rows swing in turn, counted from t whether or not a row could be drawn.
    if (alternate) dx *= ((j - t) % 2 == 0) ? s.sign : -s.sign;
    DrawRow(int64_t{x} + dx, int64_t{y} + (j - t), object, l, j, r);
  }
  if (alternate && (int64_t{b} - t) > 0 && (int64_t{b} - t) % 2 != 0) s.sign = -s.sign;
  AdvanceWave(s.phase, speed);
}

void DrawTiledScroll(float speedX, float speedY, int32_t object, int32_t l, int32_t t, int32_t r, int32_t b) {
  const int64_t w = int64_t{r} - l, h = int64_t{b} - t;
  if (w <= 0 || h <= 0) return;  // no tile to repeat
  RasterStateRecord::TiledScroll& s = RasterState.tiledScroll;
  const int64_t ox = Trunc(s.offsetX), oy = Trunc(s.offsetY);
  for (int64_t i = 0; i < ScreenState.ScreenHeight / h + 2; ++i)
    for (int64_t k = 0; k < ScreenState.ScreenWidth / w + 2; ++k)
      DrawKeyed(Place(w * k + ox), Place(h * i + oy), object, l, t, r, b);
  s.offsetX += FrameState.FrameSeconds * speedX;
  s.offsetY += FrameState.FrameSeconds * speedY;
  if (s.offsetX < static_cast<float>(-w)) s.offsetX += static_cast<float>(w);
  if (s.offsetX > 0.0f) s.offsetX -= static_cast<float>(w);
  if (s.offsetY < static_cast<float>(-h)) s.offsetY += static_cast<float>(h);
  if (s.offsetY > 0.0f) s.offsetY -= static_cast<float>(h);
}

void DrawWaveScroll(int32_t x, int32_t y, int32_t amplitude, int32_t divisor, float waveSpeed, float scrollSpeed,
                    int32_t object, int32_t l, int32_t t, int32_t r, int32_t b) {
  // No tiles here: an empty rectangle draws nothing but still moves phase and scroll.
  const int64_t h = int64_t{b} - t;
  RasterStateRecord::WaveScroll& s = RasterState.waveScroll;
  const int32_t phase = Trunc32(s.phase);
  const int64_t scroll = Trunc(s.scroll), rows = ObjectRows(object);
  // Destination row y + j: only rows on the back buffer can show.
  const int64_t first = std::max<int64_t>(t, -int64_t{y}), end = std::min<int64_t>(b, ScreenRows() - y);
  for (int64_t j = first; j < end; ++j) {
    int64_t source = scroll + j;
    if (source >= b) source -= h;
    if (source < 0 || source >= rows) continue;
    DrawRow(int64_t{x} + WaveShift(amplitude, divisor, j, phase), int64_t{y} + j, object, l, source, r);
  }
  AdvanceWave(s.phase, waveSpeed);
  AdvanceScroll(s.scroll, scrollSpeed, h);
}

void DrawWaveBand(int32_t bandTop, int32_t bandBottom, int32_t amplitude, int32_t divisor, float waveSpeed,
                  float scrollSpeed, int32_t object, int32_t l, int32_t t, int32_t r, int32_t b) {
  const int64_t w = int64_t{r} - l, h = int64_t{b} - t;
  if (w <= 0 || h <= 0) return;
  RasterStateRecord::WaveScroll& s = RasterState.waveBand;
  const int32_t phase = Trunc32(s.phase);
  const int64_t scroll = Trunc(s.scroll), rows = ObjectRows(object);
  const int64_t first = std::max<int64_t>(0, -int64_t{bandTop});
  const int64_t end = std::min<int64_t>(int64_t{bandBottom} - bandTop, ScreenRows() - bandTop);
  const int64_t tiles = ScreenState.ScreenWidth / w + 2;
  const auto bandRow = [&](int64_t i) {
    const int64_t band = i % h + scroll;
    return band > h - 1 ? band - h : band;
  };
  // Screen rows that keep the shift and continue the source rows form one run,
  // drawn as one blit per tile: the clipped blit of the run's rectangle
  // lands exactly the rows the single-row blits would.
  for (int64_t i = first; i < end;) {
    const int64_t source = t + bandRow(i);
    if (source < 0 || source >= rows) {
      ++i;
      continue;
    }
    const int64_t dx = WaveShift(amplitude, divisor, i, phase);
    int64_t n = 1;
    while (i + n < end && t + bandRow(i + n) == source + n && source + n < rows &&
           WaveShift(amplitude, divisor, i + n, phase) == dx)
      ++n;
    for (int64_t k = 0; k < tiles; ++k) DrawRows(w * k + dx - amplitude, int64_t{bandTop} + i, object, l, source, n, r);
    i += n;
  }
  AdvanceWave(s.phase, waveSpeed);
  AdvanceScroll(s.scroll, scrollSpeed, h);
}

void DrawRowBlocks(int32_t x, int32_t y, int32_t n, int32_t object, int32_t l, int32_t t, int32_t r, int32_t b) {
  if (n <= 0 || b <= t) return;  // no block height
  // Destination rows y + (k - t) for k in [t, t + blocks × n): every block is n rows high.
  const int64_t blocks = (int64_t{b} - t + n - 1) / n;
  const int64_t first = std::max<int64_t>(t, int64_t{t} - y);
  const int64_t end = std::min<int64_t>(t + blocks * n, int64_t{t} - y + ScreenRows());
  const int64_t rows = ObjectRows(object);
  for (int64_t k = first; k < end; ++k) {
    const int64_t j = t + (k - t) / n * n;
    if (j < 0 || j >= rows) continue;
    DrawRow(x, int64_t{y} + (k - t), object, l, j, r);
  }
}

win::HRESULT DrawStretchedKeyed(int32_t x, int32_t y, int32_t object, int32_t l, int32_t t, int32_t r, int32_t b,
                                int32_t width, int32_t height) {
  return Stretch(x, y, object, l, t, r, b, width, height, true);
}

void DrawStretched(int32_t x, int32_t y, int32_t object, int32_t l, int32_t t, int32_t r, int32_t b, int32_t width,
                   int32_t height) {
  Stretch(x, y, object, l, t, r, b, width, height, false);
}

int32_t DrawMirrored(int32_t x, int32_t y, int32_t mode, int32_t object, int32_t l, int32_t t, int32_t r, int32_t b) {
  if (pixels::BackBufferFormat() == pixels::ScreenFormat::Other) return 1;  // 16-bit pixels only
  const int64_t w = int64_t{r} - l, h = int64_t{b} - t;
  // Nothing that far out can meet a surface; refusing it keeps the clipping arithmetic in range.
  constexpr int64_t Far = int64_t{1} << 30;
  if (std::abs(int64_t{x}) > Far || std::abs(int64_t{y}) > Far || std::abs(w) > Far || std::abs(h) > Far) return 1;
  // sx, sy count the rectangle's columns and rows that the clip cut off on the left and top.
  pixels::EffectArea a{x, y, 0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)};
  if (!pixels::ClipEffect(a)) return 1;
  pixels::EffectLocks locks(object);
  if (!locks.Locked()) return 0;
  if (mode < 0 || mode > 3) return 1;
  if (!pixels::ClipToBuffer(a, locks.Dest())) return 1;
  const bool flipX = (mode & 1) != 0, flipY = (mode & 2) != 0;
  const pixels::LockedPixels& src = locks.Source();
  const pixels::LockedPixels& dst = locks.Dest();
  // The first source pixel drawn, and the source block the walk covers.
  const int64_t sx = flipX ? int64_t{r} - 1 - a.sx : int64_t{l} + a.sx;
  const int64_t sy = flipY ? int64_t{b} - 1 - a.sy : int64_t{t} + a.sy;
  const int64_t left = flipX ? sx - a.w + 1 : sx, top = flipY ? sy - a.h + 1 : sy;
  if (left < 0 || top < 0 || left + a.w > src.width || top + a.h > src.height) return 1;
  const uint16_t* s = src.At(static_cast<int32_t>(sx), static_cast<int32_t>(sy));
  uint16_t* d = dst.At(a.x, a.y);
  const std::ptrdiff_t sourceRow = flipY ? -std::ptrdiff_t{src.row} : std::ptrdiff_t{src.row};
  const uint32_t cw = static_cast<uint32_t>(a.w), ch = static_cast<uint32_t>(a.h);
  if (flipX) CopyMirrored<-1>(s, sourceRow, d, dst.row, cw, ch);
  else CopyMirrored<1>(s, sourceRow, d, dst.row, cw, ch);
  return 1;
}

void DrawInterlaced(int32_t x, int32_t y, int32_t n, int32_t object, int32_t l, int32_t t, int32_t r, int32_t b) {
  if (n == 0) return;
  const int64_t rows = ObjectRows(object);
  if (n > 0) {
    // Rows that can draw: inside the object and landing on the back buffer.
    const int64_t first = std::max<int64_t>(0, int64_t{t} - y);
    const int64_t end = std::min({int64_t{b}, rows, int64_t{t} - y + ScreenRows()});
    const int64_t steps = std::max<int64_t>(1, (first - t + n - 1) / n);
    for (int64_t j = t + steps * n; j < end; j += n) DrawRow(x, int64_t{y} + (j - t), object, l, j, r);
    return;
  }
  // Random gaps of 1 … -n rows, walked from t to b whatever can be drawn, so
  // that the generator is left where the game expects it.
  if (!RandomWalkFits(t, b)) return;
  const int64_t span = -int64_t{n};
  for (int64_t j = t;;) {
    j += std::rand() % span + 1;
    if (j >= b) break;
    if (j >= 0 && j < rows) DrawRow(x, int64_t{y} + (j - t), object, l, j, r);
  }
}

void DrawJitter(int32_t x, int32_t y, int32_t n, int32_t object, int32_t l, int32_t t, int32_t r, int32_t b) {
  if (n <= 0) {
    DrawKeyed(x, y, object, l, t, r, b);
    return;
  }
  // One offset for every row from t to b - 1, drawn or not.
  if (!RandomWalkFits(t, b)) return;
  const int64_t span = 2 * int64_t{n}, rows = ObjectRows(object);
  for (int64_t j = t; j < b; ++j) {
    const int64_t dx = std::rand() % span - n;
    if (j >= 0 && j < rows) DrawRow(int64_t{x} + dx, int64_t{y} + (j - t), object, l, j, r);
  }
}

void DrawDrum(int32_t x, int32_t y, int32_t direction, float speed, int32_t object, int32_t l, int32_t t, int32_t r,
              int32_t b) {
  const int64_t h = int64_t{b} - t;
  if (h < 2) return;  // the curve divides by H - 1
  RasterStateRecord::Drum& s = RasterState.drum;
  const int64_t half = h / 2;
  // Source rows are counted from the object's top; rows past its bottom draw nothing.
  const int64_t rows = std::min(h, ObjectRows(object));
  const int64_t lowest = -int64_t{y}, highest = ScreenRows() - 1 - y;
  int64_t start = 0;
  for (int64_t i = 0; i < rows; ++i) {
    const double turn = static_cast<double>(static_cast<float>(i) + s.phase);
    const int64_t end = Trunc(std::cos(turn * std::numbers::pi * 2 / static_cast<double>(h - 1)) *
                                  static_cast<double>(half) +
                              static_cast<double>(half));
    const int32_t row = static_cast<int32_t>(i);
    for (int64_t k = std::max(start, lowest); k <= std::min(end, highest); ++k)
      DrawOpaque(x, Place(int64_t{y} + k), object, l, row, r, row + 1);
    start = end + 1;
  }
  if (direction == 0) {
    s.phase -= FrameState.FrameSeconds * speed;
    if (s.phase < 0.0f) s.phase += static_cast<float>(h);
  } else {
    s.phase += FrameState.FrameSeconds * speed;
    if (s.phase >= static_cast<float>(h)) s.phase -= static_cast<float>(h);
  }
}

}  // namespace omDraw
