// Rotation and zoom blits: every destination pixel of the rectangle maps back
// to a source pixel through SineTable fixed point (sines scaled by 360). The
// walk's u and v are computed for the first visible column of each row and
// advanced by C and S from there, which gives exactly the values the
// incremental walk over the whole rectangle reaches.
#include <algorithm>
#include <cmath>

#include "effects/effect_frame.h"
#include "om/effects.h"

namespace {

using effects::EffectArea;
using effects::EffectLocks;
using effects::LockedPixels;

// Sides up to 2^16 keep every fixed-point sum of the walk, and every zoomed
// quotient, well inside 32 bits.
constexpr int64_t MaxSide = int64_t{1} << 16;
// Zooms below the fixed point's step of 1/360 (or so large that the centring
// leaves 2^30) are refused.
constexpr float MinZoom = 1.0f / 360.0f;
constexpr float MaxZoom = 16384.0f;

bool UsableZoom(float zoom) {
  const float m = std::fabs(zoom);
  return m >= MinZoom && m <= MaxZoom;  // false for NaN too
}

// n mod d for a divisor fixed per call, without a division per pixel:
// m = floor((2^32 - 1) / d) under-estimates the quotient by at most one for
// n < 2^31, which the one correction fixes.
struct FastMod {
  uint32_t d = 1, m = 0xFFFFFFFFu;
  explicit FastMod(uint32_t divisor) : d(divisor), m(0xFFFFFFFFu / divisor) {}
  uint32_t operator()(uint32_t n) const {
    const uint32_t q = static_cast<uint32_t>((static_cast<uint64_t>(n) * m) >> 32);
    const uint32_t r = n - q * d;
    return r >= d ? r - d : r;
  }
};

// A float quotient truncated to int32, held inside ±2^30 (the bounds above
// keep real quotients far inside it).
inline int32_t TruncQuotient(float q) {
  constexpr float limit = 1073741824.0f;
  q = q < -limit ? -limit : q;
  q = q > limit ? limit : q;
  return static_cast<int32_t>(q);
}

inline uint32_t Magnitude(int32_t v) { return static_cast<uint32_t>(v < 0 ? -v : v); }

// What each row of the walk needs.
struct Walk {
  uint16_t* dest;  // at the first visible pixel of the row
  int32_t count;
  int32_t u, v;    // at that pixel
  int32_t C, S;
  int32_t ox, oy;
  const uint16_t* source;  // at (sx1, sy1)
  int32_t sourceRow;
  int32_t SW, SH;
};

// One row: `map(u / 360, v / 360, destination)` returns the new destination pixel.
template <typename Map>
[[gnu::always_inline]] inline void WalkRow(const Walk& w, Map map) {
  uint16_t* __restrict d = w.dest;
  for (int32_t k = 0; k < w.count; ++k) {
    const int32_t u = w.u + k * w.C, v = w.v + k * w.S;
    d[k] = map(u / 360, v / 360, d[k]);
  }
}

[[gnu::target_clones("arch=x86-64-v4", "avx2", "default")]] void RowBlt(const Walk& w) {
  const uint16_t* __restrict s = w.source;
  const int32_t row = w.sourceRow, ox = w.ox, oy = w.oy;
  const uint32_t SW = static_cast<uint32_t>(w.SW), SH = static_cast<uint32_t>(w.SH);
  WalkRow(w, [=](int32_t a, int32_t b, uint16_t old) -> uint16_t {
    const int32_t su = a - ox, sv = b - oy;
    const bool inside = static_cast<uint32_t>(su) < SW && static_cast<uint32_t>(sv) < SH;
    const uint16_t p = s[inside ? sv * row + su : 0];
    return inside && p != 0 ? p : old;
  });
}

[[gnu::target_clones("arch=x86-64-v4", "avx2", "default")]] void RowTile(const Walk& w) {
  const uint16_t* __restrict s = w.source;
  const int32_t row = w.sourceRow, ox = w.ox, oy = w.oy;
  const FastMod modW(static_cast<uint32_t>(w.SW)), modH(static_cast<uint32_t>(w.SH));
  WalkRow(w, [=](int32_t a, int32_t b, uint16_t old) -> uint16_t {
    const uint32_t su = modW(Magnitude(a - ox)), sv = modH(Magnitude(b - oy));
    const uint16_t p = s[sv * static_cast<uint32_t>(row) + su];
    return p != 0 ? p : old;
  });
}

[[gnu::target_clones("arch=x86-64-v4", "avx2", "default")]] void RowZoomBlt(const Walk& w, float zoom) {
  const uint16_t* __restrict s = w.source;
  const int32_t row = w.sourceRow, ox = w.ox, oy = w.oy;
  const uint32_t SW = static_cast<uint32_t>(w.SW), SH = static_cast<uint32_t>(w.SH);
  WalkRow(w, [=](int32_t a, int32_t b, uint16_t old) -> uint16_t {
    const int32_t su = TruncQuotient(static_cast<float>(a - ox) / zoom);
    const int32_t sv = TruncQuotient(static_cast<float>(b - oy) / zoom);
    const bool inside = static_cast<uint32_t>(su) < SW && static_cast<uint32_t>(sv) < SH;
    const uint16_t p = s[inside ? sv * row + su : 0];
    return inside && p != 0 ? p : old;
  });
}

[[gnu::target_clones("arch=x86-64-v4", "avx2", "default")]] void RowZoomTile(const Walk& w, float zoomX,
                                                                                float zoomY) {
  const uint16_t* __restrict s = w.source;
  const int32_t row = w.sourceRow, ox = w.ox, oy = w.oy;
  const FastMod modW(static_cast<uint32_t>(w.SW)), modH(static_cast<uint32_t>(w.SH));
  WalkRow(w, [=](int32_t a, int32_t b, uint16_t old) -> uint16_t {
    const uint32_t su = modW(Magnitude(TruncQuotient(static_cast<float>(a - ox) / zoomX)));
    const uint32_t sv = modH(Magnitude(TruncQuotient(static_cast<float>(b - oy) / zoomY)));
    const uint16_t p = s[sv * static_cast<uint32_t>(row) + su];
    return p != 0 ? p : old;
  });
}

struct Tint {
  float red, green, blue;
  uint16_t redShift, greenShift, blueShift;
};

[[gnu::target_clones("arch=x86-64-v4", "avx2", "default")]] void RowZoomTint(const Walk& w, float zoomX, float zoomY,
                                                                                const Tint& t) {
  const uint16_t* __restrict s = w.source;
  const int32_t row = w.sourceRow, ox = w.ox, oy = w.oy;
  const FastMod modW(static_cast<uint32_t>(w.SW)), modH(static_cast<uint32_t>(w.SH));
  const Tint k = t;
  WalkRow(w, [=](int32_t a, int32_t b, uint16_t old) -> uint16_t {
    const uint32_t su = modW(Magnitude(TruncQuotient(static_cast<float>(a - ox) / zoomX)));
    const uint32_t sv = modH(Magnitude(TruncQuotient(static_cast<float>(b - oy) / zoomY)));
    const uint16_t p = s[sv * static_cast<uint32_t>(row) + su];
    const PixelSplit c = PixelSplitTable[p];
    const uint32_t r = static_cast<uint32_t>(static_cast<float>(c.red) * k.red);
    const uint32_t g = static_cast<uint32_t>(static_cast<float>(c.green) * k.green);
    const uint32_t bl = static_cast<uint32_t>(static_cast<float>(c.blue) * k.blue);
    const uint16_t tinted = static_cast<uint16_t>((r << k.redShift) | (g << k.greenShift) | (bl << k.blueShift));
    return p != 0 ? tinted : old;
  });
}

// The frame every rotation shares: the visible part of the destination
// rectangle (ClipRect, and never outside the back buffer), the locks, the
// source rectangle inside the object, the centring and the fixed-point row
// starts. `rows(walk, j)` draws row j; `skipped(j)` is told of the rows above
// the visible part (the per-row zoom still advances over them).
template <typename Rows, typename Skipped>
int32_t RunRotation(int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t angle, int32_t object, int32_t sx1,
                    int32_t sy1, int32_t sx2, int32_t sy2, const float* centreZoom, Rows rows, Skipped skipped) {
  const int64_t W = static_cast<int64_t>(dx2) - dx1, H = static_cast<int64_t>(dy2) - dy1;
  // A rectangle larger than the sides the fixed point holds is refused; a
  // negative one is clipped away, as the walk would find nothing visible.
  if (W < 0 || H < 0 || W > MaxSide || H > MaxSide) return 1;
  EffectArea a{dx1, dy1, 0, 0, static_cast<int32_t>(W), static_cast<int32_t>(H)};
  if (!effects::ClipEffect(a)) return 1;  // a.sx, a.sy: the first visible column and row
  EffectLocks locks(object);
  if (!locks.Locked()) return 0;
  const LockedPixels& src = locks.Source();
  const LockedPixels& dst = locks.Dest();
  const int64_t SW = static_cast<int64_t>(sx2) - sx1, SH = static_cast<int64_t>(sy2) - sy1;
  // An empty source has nothing to land (and would make the tiles' remainders divide by 0).
  if (SW <= 0 || SH <= 0 || SW > MaxSide || SH > MaxSide) return 1;
  if (!src.Holds(sx1, sy1, static_cast<int32_t>(SW), static_cast<int32_t>(SH))) return 1;
  const int64_t i0 = std::max<int64_t>(a.sx, -static_cast<int64_t>(dx1));
  const int64_t i1 = std::min<int64_t>(static_cast<int64_t>(a.sx) + a.w, static_cast<int64_t>(dst.width) - dx1);
  const int64_t j0 = std::max<int64_t>(a.sy, -static_cast<int64_t>(dy1));
  const int64_t j1 = std::min<int64_t>(static_cast<int64_t>(a.sy) + a.h, static_cast<int64_t>(dst.height) - dy1);
  if (i1 <= i0 || j1 <= j0) return 1;

  const int32_t deg = ((angle % 360) + 360) % 360;  // any angle, reduced before the table
  const int32_t S = SineTable[deg], C = SineTable[deg + 90];
  const int32_t w = static_cast<int32_t>(W), h = static_cast<int32_t>(H);
  const int32_t hw = w >> 1, hh = h >> 1;
  int32_t ox = (w - static_cast<int32_t>(SW)) >> 1, oy = (h - static_cast<int32_t>(SH)) >> 1;
  if (centreZoom) {
    const float zoom = *centreZoom;
    ox = (w - static_cast<int32_t>(std::trunc(static_cast<float>(SW) * zoom))) >> 1;
    oy = (h - static_cast<int32_t>(std::trunc(static_cast<float>(SH) * zoom))) >> 1;
  }
  const int32_t uRow = hw * 360 - hw * C + hh * S;
  const int32_t vRow = hh * 360 - hw * S - hh * C;

  Walk walk{};
  walk.count = static_cast<int32_t>(i1 - i0);
  walk.C = C;
  walk.S = S;
  walk.ox = ox;
  walk.oy = oy;
  walk.source = src.At(sx1, sy1);
  walk.sourceRow = src.row;
  walk.SW = static_cast<int32_t>(SW);
  walk.SH = static_cast<int32_t>(SH);
  const int32_t first = static_cast<int32_t>(i0);
  for (int32_t j = 0; j < j0; ++j) skipped(j);
  for (int32_t j = static_cast<int32_t>(j0); j < j1; ++j) {
    walk.u = uRow - j * S + first * C;
    walk.v = vRow + j * C + first * S;
    walk.dest = dst.At(dx1 + first, dy1 + j);
    rows(walk, j);
  }
  return 1;
}

void NoSkip(int32_t) {}

}  // namespace

namespace omDraw {

int32_t RotateBlt(int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t angle, int32_t object, int32_t sx1,
                  int32_t sy1, int32_t sx2, int32_t sy2) {
  return RunRotation(dx1, dy1, dx2, dy2, angle, object, sx1, sy1, sx2, sy2, nullptr,
                     [](const Walk& w, int32_t) { RowBlt(w); }, NoSkip);
}

int32_t RotateTile(int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t angle, int32_t object, int32_t sx1,
                   int32_t sy1, int32_t sx2, int32_t sy2) {
  return RunRotation(dx1, dy1, dx2, dy2, angle, object, sx1, sy1, sx2, sy2, nullptr,
                     [](const Walk& w, int32_t) { RowTile(w); }, NoSkip);
}

int32_t RotateZoomBlt(int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t angle, float zoom, int32_t object,
                      int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  if (!UsableZoom(zoom)) return 1;
  return RunRotation(dx1, dy1, dx2, dy2, angle, object, sx1, sy1, sx2, sy2, &zoom,
                     [zoom](const Walk& w, int32_t) { RowZoomBlt(w, zoom); }, NoSkip);
}

int32_t RotateZoomTile(int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t angle, float zoom, int32_t object,
                       int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  if (!UsableZoom(zoom)) return 1;
  return RunRotation(dx1, dy1, dx2, dy2, angle, object, sx1, sy1, sx2, sy2, nullptr,
                     [zoom](const Walk& w, int32_t) { RowZoomTile(w, zoom, zoom); }, NoSkip);
}

int32_t RowZoomTile(int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t angle, float zoomX, float zoomXStep,
                    float zoomY, float zoomYStep, float kRed, float kGreen, float kBlue, int32_t object, int32_t sx1,
                    int32_t sy1, int32_t sx2, int32_t sy2) {
  // Factors above 1 would spill into the neighbouring channel (and huge ones
  // overflow the conversion): they are held to 0 .. 1, NaN counting as 0.
  auto factor = [](float k) { return k >= 0.0f ? std::min(k, 1.0f) : 0.0f; };
  const Tint tint{factor(kRed),         factor(kGreen),         factor(kBlue),
                  ScreenState.Red5Shift, ScreenState.Green5Shift, ScreenState.Blue5Shift};
  // The zooms advance row by row from the arguments; a row whose zoom is not
  // usable (0, too small, too large, not finite) draws nothing.
  float zx = zoomX, zy = zoomY;
  auto advance = [&](int32_t) {
    zx += zoomXStep;
    zy += zoomYStep;
  };
  return RunRotation(
      dx1, dy1, dx2, dy2, angle, object, sx1, sy1, sx2, sy2, nullptr,
      [&](const Walk& w, int32_t j) {
        if (UsableZoom(zx) && UsableZoom(zy)) RowZoomTint(w, zx, zy, tint);
        advance(j);
      },
      advance);
}

}  // namespace omDraw
