// The tunnel: a map of texture coordinates built once (all trigonometry,
// roots and divisions happen here) and a per-frame copy through it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "om/effects.h"
#include "pixels/effect_frame.h"
#include "pixels/gather16.h"

TunnelCell TunnelMap[TunnelMapCells];
TunnelSizesRecord TunnelSizes;

namespace {

// u and v are stored as signed 16-bit values: a texture side must fit them.
constexpr int32_t MaxTextureSide = 32767;

// Wraps any value into 0 .. size - 1 (a loop of "+= size" would take time
// proportional to the value).
int32_t Wrap(int64_t value, int32_t size) {
  const int64_t r = value % size;
  return static_cast<int32_t>(r < 0 ? r + size : r);
}

float Distance(int32_t kind, int64_t dx, int64_t dy, int32_t cx) {
  const int64_t ax = std::llabs(dx), ay = std::llabs(dy);
  switch (kind) {
    // In double: offsets from a far centre square past 64 bits.
    case 0: return static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
    case 1: return static_cast<float>(std::max(ax, ay));
    case 2: return static_cast<float>((ax + ay) / 2);
    case 3: return static_cast<float>(std::min(ax, ay));
    case 4: return static_cast<float>(ax);
    case 5: return static_cast<float>(ay);
    case 6: return static_cast<float>(cx);
    default: return 0.0f;
  }
}

// The depth divisor of each kind (integer arithmetic on the offsets); -1 for
// a kind outside 0..5, which selects no formula.
int64_t DepthDivisor(int32_t kind, int64_t dx, int64_t dy) {
  const int64_t ax = std::llabs(dx), ay = std::llabs(dy);
  switch (kind) {
    case 0: return 32;
    case 1: return (ay + 1) / 10;
    case 2: return (ax + 1) / 10;
    case 3: return std::max(ax, ay);
    case 4: return (ax + ay) / 2;
    case 5: return std::min(ax, ay);
    default: return -1;
  }
}

// One grid row through the map. The offsets are already inside the texture,
// so a sum exceeds it by less than one texture side; a cell written into the
// map from outside its range reads texel 0 rather than past the texture.
void TunnelRowScalar(uint16_t* __restrict d, const TunnelCell* __restrict cells, int32_t n,
                     const uint16_t* __restrict texture, int32_t texRow, int32_t tw, int32_t th, int32_t du,
                     int32_t dv) {
  for (int32_t j = 0; j < n; ++j) {
    int32_t u = cells[j].u + du, v = cells[j].v + dv;
    u -= u >= tw ? tw : 0;
    v -= v >= th ? th : 0;
    const bool inside = static_cast<uint32_t>(u) < static_cast<uint32_t>(tw) && static_cast<uint32_t>(v) < static_cast<uint32_t>(th);
    d[j] = texture[inside ? v * texRow + u : 0];
  }
}

#if defined(__x86_64__)
// Eight cells a step; returns how many it drew. `last` is the index of the
// object's final pixel.
[[gnu::target("avx2")]] int32_t TunnelRow8(uint16_t* d, const TunnelCell* cells, int32_t n, const uint16_t* texture,
                                           int32_t texRow, int32_t tw, int32_t th, int32_t du, int32_t dv,
                                           int32_t last) {
  using namespace pixels::avx2;
  const __m256i W = _mm256_set1_epi32(tw), H = _mm256_set1_epi32(th);
  const __m256i W1 = _mm256_set1_epi32(tw - 1), H1 = _mm256_set1_epi32(th - 1);
  const __m256i dU = _mm256_set1_epi32(du), dV = _mm256_set1_epi32(dv), row = _mm256_set1_epi32(texRow);
  const __m256i all = _mm256_set1_epi32(-1), end = _mm256_set1_epi32(last);
  int32_t j = 0;
  for (; j + 8 <= n; j += 8) {
    const __m256i uv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + j));
    __m256i u = _mm256_add_epi32(_mm256_srai_epi32(_mm256_slli_epi32(uv, 16), 16), dU);
    __m256i v = _mm256_add_epi32(_mm256_srai_epi32(uv, 16), dV);
    u = _mm256_sub_epi32(u, _mm256_and_si256(_mm256_cmpgt_epi32(u, W1), W));
    v = _mm256_sub_epi32(v, _mm256_and_si256(_mm256_cmpgt_epi32(v, H1), H));
    const __m256i inside = _mm256_and_si256(Below(u, W), Below(v, H));
    const __m256i index = _mm256_and_si256(_mm256_add_epi32(_mm256_mullo_epi32(v, row), u), inside);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j), Narrow(Gather16(texture, index, all, end)));
  }
  return j;
}
#endif

void TunnelRow(uint16_t* d, const TunnelCell* cells, int32_t n, const uint16_t* texture, int32_t texRow, int32_t tw,
               int32_t th, int32_t du, int32_t dv, int32_t last) {
  int32_t j = 0;
#if defined(__x86_64__)
  if (pixels::avx2::HasAvx2()) j = TunnelRow8(d, cells, n, texture, texRow, tw, th, du, dv, last);
#endif
  TunnelRowScalar(d + j, cells + j, n - j, texture, texRow, tw, th, du, dv);
}

}  // namespace

namespace omDraw {

void BuildTunnelMap(int32_t texW, int32_t texH, int32_t gridW, int32_t gridH, int32_t cx, int32_t cy, int32_t view,
                    int32_t motion, int32_t distKind, int32_t depthKind) {
  // Refused (the previous map stays): a texture side the wraps cannot divide by
  // or the cells cannot hold, a grid larger than the map or without cells.
  if (texW < 1 || texH < 1 || texW > MaxTextureSide || texH > MaxTextureSide) return;
  if (gridW < 1 || gridH < 1 || static_cast<int64_t>(gridW) * gridH > TunnelMapCells) return;
  if (cx == -1) cx = gridW / 2;
  if (cy == -1) cy = gridH / 2;
  if (view == -1) view = 8;
  if (view < 2) view = 2;
  if (motion == 1) cy = gridH;
  if (motion == 3) cx = gridW;
  if (motion == 4) cx = 0;
  // Any centre is drawn around, inside the grid or not: its offsets are 64-bit.
  TunnelSizes = {texW, texH, gridW, gridH};

  const double T = texH / (2.0 * std::tan(std::numbers::pi / view / 2));
  const double turn = texW / (2.0 * std::numbers::pi);
  for (int32_t i = 0; i < gridH; ++i) {
    switch (motion) {
      case 1: cy -= 1; break;
      case 2: cx = gridW; break;
      case 3: cx = std::max(cx - 1, 0); break;
      case 4: cx = std::min(cx + 1, gridW); break;
      default: break;
    }
    TunnelCell* row = TunnelMap + static_cast<ptrdiff_t>(i) * gridW;
    for (int32_t j = 0; j < gridW; ++j) {
      if (motion == 2) cx -= 1;
      const int64_t dx = int64_t{j} - cx, dy = int64_t{i} - cy;
      const float I = Distance(distKind, dx, dy, cx);
      const int64_t divisor = DepthDivisor(depthKind, dx, dy);
      float J = divisor > 0 ? static_cast<float>(T / static_cast<double>(divisor)) : 0.0f;
      if (J < 0) J = -J;
      const int32_t u = static_cast<int32_t>(std::trunc(std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * turn));
      // A cell at distance 0, with a divisor of 0 or no depth formula has no
      // texture row of its own: it takes row 0 (as does a row beyond 32 bits).
      const double centre = std::sqrt(static_cast<double>(cx) * cx + static_cast<double>(cy) * cy);
      double v = 0.0;
      if (I != 0.0f && divisor > 0) v = std::trunc((centre - I) * J / I);
      const int64_t vi = std::fabs(v) < 2147483648.0 ? static_cast<int64_t>(v) : 0;
      row[j] = {static_cast<int16_t>(Wrap(u, texW)), static_cast<int16_t>(Wrap(vi, texH))};
    }
  }
}

int32_t DrawTunnel(int32_t x, int32_t y, int32_t du, int32_t dv, int32_t object) {
  pixels::EffectLocks locks(object);
  if (!locks.Locked()) return 0;
  const TunnelSizesRecord s = TunnelSizes;
  if (s.gridW < 1 || s.gridH < 1) return 1;  // no map built yet
  const pixels::LockedPixels& src = locks.Source();
  const pixels::LockedPixels& dst = locks.Dest();
  // A texture larger than the object would be read outside its surface.
  if (!src.Holds(0, 0, s.texW, s.texH)) return 1;
  // No clip rectangle, but never a pixel outside the back buffer: the grid is
  // cut to the part that lies on it.
  const int64_t j0 = std::max<int64_t>(0, -static_cast<int64_t>(x));
  const int64_t i0 = std::max<int64_t>(0, -static_cast<int64_t>(y));
  const int64_t j1 = std::min<int64_t>(s.gridW, static_cast<int64_t>(dst.width) - x);
  const int64_t i1 = std::min<int64_t>(s.gridH, static_cast<int64_t>(dst.height) - y);
  if (j1 <= j0 || i1 <= i0) return 1;
  // The scroll offsets wrapped into the texture once, so u + du' stays below
  // 2 × texW and one conditional subtraction replaces the remainder.
  const int32_t tw = s.texW, th = s.texH;
  const int32_t du0 = Wrap(du, tw), dv0 = Wrap(dv, th);
  const uint16_t* texture = src.pixels;
  const int32_t texRow = src.row;
  const int32_t count = static_cast<int32_t>(j1 - j0);
  const int32_t last = (src.height - 1) * src.row + src.width - 1;
  for (int64_t i = i0; i < i1; ++i) {
    const TunnelCell* cells = TunnelMap + i * s.gridW + j0;
    uint16_t* d = dst.At(static_cast<int32_t>(x + j0), static_cast<int32_t>(y + i));
    TunnelRow(d, cells, count, texture, texRow, tw, th, du0, dv0, last);
  }
  return 1;
}

}  // namespace omDraw
