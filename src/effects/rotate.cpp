// Rotation and zoom blits: every destination pixel of the rectangle maps back
// to a source pixel through SineTable fixed point (sines scaled by 360). The
// walk's u and v are computed for the first visible column of each row and
// advanced by C and S from there, which gives exactly the values the
// incremental walk over the whole rectangle reaches.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "om/effects.h"
#include "pixels/channel_math.h"
#include "pixels/effect_frame.h"
#include "pixels/gather16.h"
#include "pixels/screen_frame.h"

namespace {

using pixels::EffectArea;
using pixels::EffectLocks;
using pixels::LockedPixels;

// Sides up to 2^16 keep every fixed-point sum of the walk, and every zoomed
// quotient, well inside 32 bits.
constexpr int64_t MaxSide = int64_t{1} << 16;
// A zoom is refused only where its arithmetic leaves the range the walk
// holds: 0 or NaN, a quotient (u / 360 - o) / zoom that could pass ±2^30
// (where TruncQuotient would start to bend it), or, for the zoomed centring,
// a zoomed side of 2^30 or more. An infinite zoom divides every quotient to 0.
constexpr double QuotientLimit = 1073741824.0;  // 2^30

// The largest |u / 360 - o| of a walk over a W × H rectangle: |u| and |v| stay
// below 360 × 3 (W + H), and the centring offset below W + H + |zoomed side|.
double LargestNumerator(int64_t W, int64_t H, double zoomedSide) {
  return 4.0 * static_cast<double>(W + H) + zoomedSide + 2.0;
}

bool UsableZoom(float zoom, double numerator) {
  if (zoom == 0.0f || std::isnan(zoom)) return false;
  return numerator / std::fabs(static_cast<double>(zoom)) < QuotientLimit;
}

// LargestNumerator for a call's destination rectangle; `side` is the source
// side the centring subtracts (zoomed for RotateZoomBlt).
double CallNumerator(int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, double side) {
  const int64_t W = std::abs(int64_t{dx2} - dx1), H = std::abs(int64_t{dy2} - dy1);
  return LargestNumerator(W, H, side);
}

int64_t LongerSide(int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  return std::max(std::abs(int64_t{sx2} - sx1), std::abs(int64_t{sy2} - sy1));
}

// The zoomed centring's sides trunc(SW × zoom), trunc(SH × zoom) fit its arithmetic.
bool CentredZoomFits(float zoom, int64_t side) {
  // In float, as the centring multiplies; below 2^30 so that W minus it stays in 32 bits.
  return std::fabs(static_cast<float>(side) * zoom) < 1073741824.0f;  // false for NaN, infinity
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

// p where `write`, else old, as a mask: the scalar walks (row tails, machines
// without AVX2) do not vectorise, and there the compiler turns a
// `write ? p : old` store into a branch that mispredicts on every third
// transparent pixel.
inline uint16_t Choose(bool write, uint16_t p, uint16_t old) {
  const uint16_t m = static_cast<uint16_t>(-static_cast<int32_t>(write));
  return static_cast<uint16_t>((p & m) | (old & ~m));
}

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
  int32_t last;  // index of the surface's final pixel, counted from source
};

// The same walk from pixel k on.
Walk From(const Walk& w, int32_t k) {
  Walk rest = w;
  rest.dest += k;
  rest.count -= k;
  rest.u += k * w.C;
  rest.v += k * w.S;
  return rest;
}

// One row: `map(u / 360, v / 360, destination)` returns the new destination pixel.
template <typename Map>
[[gnu::always_inline]] inline void WalkRow(const Walk& w, Map map) {
  uint16_t* __restrict d = w.dest;
  for (int32_t k = 0; k < w.count; ++k) {
    const int32_t u = w.u + k * w.C, v = w.v + k * w.S;
    d[k] = map(u / 360, v / 360, d[k]);
  }
}

void RowBltScalar(const Walk& w) {
  const uint16_t* __restrict s = w.source;
  const int32_t row = w.sourceRow, ox = w.ox, oy = w.oy;
  const uint32_t SW = static_cast<uint32_t>(w.SW), SH = static_cast<uint32_t>(w.SH);
  WalkRow(w, [=](int32_t a, int32_t b, uint16_t old) -> uint16_t {
    const int32_t su = a - ox, sv = b - oy;
    const bool inside = (static_cast<uint32_t>(su) < SW) & (static_cast<uint32_t>(sv) < SH);
    const uint16_t p = s[inside ? sv * row + su : 0];
    return Choose(inside & (p != 0), p, old);
  });
}

void RowTileScalar(const Walk& w) {
  const uint16_t* __restrict s = w.source;
  const int32_t row = w.sourceRow, ox = w.ox, oy = w.oy;
  const FastMod modW(static_cast<uint32_t>(w.SW)), modH(static_cast<uint32_t>(w.SH));
  WalkRow(w, [=](int32_t a, int32_t b, uint16_t old) -> uint16_t {
    const uint32_t su = modW(Magnitude(a - ox)), sv = modH(Magnitude(b - oy));
    const uint16_t p = s[sv * static_cast<uint32_t>(row) + su];
    return Choose(p != 0, p, old);
  });
}

void RowZoomBltScalar(const Walk& w, float zoom) {
  const uint16_t* __restrict s = w.source;
  const int32_t row = w.sourceRow, ox = w.ox, oy = w.oy;
  const uint32_t SW = static_cast<uint32_t>(w.SW), SH = static_cast<uint32_t>(w.SH);
  WalkRow(w, [=](int32_t a, int32_t b, uint16_t old) -> uint16_t {
    const int32_t su = TruncQuotient(static_cast<float>(a - ox) / zoom);
    const int32_t sv = TruncQuotient(static_cast<float>(b - oy) / zoom);
    const bool inside = (static_cast<uint32_t>(su) < SW) & (static_cast<uint32_t>(sv) < SH);
    const uint16_t p = s[inside ? sv * row + su : 0];
    return Choose(inside & (p != 0), p, old);
  });
}

void RowZoomTileScalar(const Walk& w, float zoomX,
                                                                                float zoomY) {
  const uint16_t* __restrict s = w.source;
  const int32_t row = w.sourceRow, ox = w.ox, oy = w.oy;
  const FastMod modW(static_cast<uint32_t>(w.SW)), modH(static_cast<uint32_t>(w.SH));
  WalkRow(w, [=](int32_t a, int32_t b, uint16_t old) -> uint16_t {
    const uint32_t su = modW(Magnitude(TruncQuotient(static_cast<float>(a - ox) / zoomX)));
    const uint32_t sv = modH(Magnitude(TruncQuotient(static_cast<float>(b - oy) / zoomY)));
    const uint16_t p = s[sv * static_cast<uint32_t>(row) + su];
    return Choose(p != 0, p, old);
  });
}

struct Tint {
  float red, green, blue;
  uint16_t redShift, greenShift, blueShift;
  // On 5-6-5 and 5-5-5 screens PixelSplitTable is the pixel's fields at the
  // 5-bit shifts, 0, 0, 0 where a bit of `invalid` is set (bit 15 on 5-5-5);
  // the vector walk then splits arithmetically instead of gathering the table.
  bool arithmetic;
  uint16_t invalid;
};

void RowZoomTintScalar(const Walk& w, float zoomX, float zoomY,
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
    return Choose(p != 0, tinted, old);
  });
}

#if defined(__x86_64__)
// Eight pixels a step with AVX2; each returns how many pixels it drew, the
// scalar rows finish the rest.
namespace vec {
using namespace pixels::avx2;

struct Lanes {
  __m256i u, v, stepU, stepV;
};

[[gnu::target("avx2")]] inline Lanes Start(const Walk& w) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  return {_mm256_add_epi32(_mm256_set1_epi32(w.u), _mm256_mullo_epi32(lane, _mm256_set1_epi32(w.C))),
          _mm256_add_epi32(_mm256_set1_epi32(w.v), _mm256_mullo_epi32(lane, _mm256_set1_epi32(w.S))),
          _mm256_set1_epi32(8 * w.C), _mm256_set1_epi32(8 * w.S)};
}

[[gnu::target("avx2")]] inline void Next(Lanes& l) {
  l.u = _mm256_add_epi32(l.u, l.stepU);
  l.v = _mm256_add_epi32(l.v, l.stepV);
}

// trunc((a - o) / zoom), held inside ±2^30 like TruncQuotient.
[[gnu::target("avx2")]] inline __m256i Zoomed(__m256i a, __m256i o, __m256 zoom) {
  const __m256 limit = _mm256_set1_ps(1073741824.0f);
  __m256 q = _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(a, o)), zoom);
  q = _mm256_min_ps(_mm256_max_ps(q, _mm256_sub_ps(_mm256_setzero_ps(), limit)), limit);
  return _mm256_cvttps_epi32(q);
}

// Inside the source rectangle: sample, keep where not 0.
[[gnu::target("avx2")]] inline void Put(const Walk& w, int32_t k, __m256i su, __m256i sv, __m256i inside) {
  const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(sv, _mm256_set1_epi32(w.sourceRow)), su);
  const __m256i p = Gather16(w.source, index, inside, _mm256_set1_epi32(w.last));
  const __m256i write = _mm256_andnot_si256(_mm256_cmpeq_epi32(p, _mm256_setzero_si256()), inside);
  Store8(w.dest + k, p, write);
}

[[gnu::target("avx2")]] int32_t RowBlt(const Walk& w) {
  Lanes l = Start(w);
  const __m256i ox = _mm256_set1_epi32(w.ox), oy = _mm256_set1_epi32(w.oy);
  const __m256i SW = _mm256_set1_epi32(w.SW), SH = _mm256_set1_epi32(w.SH);
  int32_t k = 0;
  for (; k + 8 <= w.count; k += 8, Next(l)) {
    const __m256i su = _mm256_sub_epi32(Div360(l.u), ox), sv = _mm256_sub_epi32(Div360(l.v), oy);
    Put(w, k, su, sv, _mm256_and_si256(Below(su, SW), Below(sv, SH)));
  }
  return k;
}

[[gnu::target("avx2")]] int32_t RowZoomBlt(const Walk& w, float zoom) {
  Lanes l = Start(w);
  const __m256i ox = _mm256_set1_epi32(w.ox), oy = _mm256_set1_epi32(w.oy);
  const __m256i SW = _mm256_set1_epi32(w.SW), SH = _mm256_set1_epi32(w.SH);
  const __m256 z = _mm256_set1_ps(zoom);
  int32_t k = 0;
  for (; k + 8 <= w.count; k += 8, Next(l)) {
    const __m256i su = Zoomed(Div360(l.u), ox, z), sv = Zoomed(Div360(l.v), oy, z);
    Put(w, k, su, sv, _mm256_and_si256(Below(su, SW), Below(sv, SH)));
  }
  return k;
}

// Tiles: |x| mod the source size; zoom 0 means none.
[[gnu::target("avx2")]] int32_t RowTile(const Walk& w, float zoomX, float zoomY, bool zoomed) {
  Lanes l = Start(w);
  const __m256i ox = _mm256_set1_epi32(w.ox), oy = _mm256_set1_epi32(w.oy);
  const __m256i SW = _mm256_set1_epi32(w.SW), SH = _mm256_set1_epi32(w.SH);
  const __m256i mW = _mm256_set1_epi32(static_cast<int32_t>(0xFFFFFFFFu / static_cast<uint32_t>(w.SW)));
  const __m256i mH = _mm256_set1_epi32(static_cast<int32_t>(0xFFFFFFFFu / static_cast<uint32_t>(w.SH)));
  const __m256 zx = _mm256_set1_ps(zoomX), zy = _mm256_set1_ps(zoomY);
  const __m256i all = _mm256_set1_epi32(-1);
  int32_t k = 0;
  for (; k + 8 <= w.count; k += 8, Next(l)) {
    const __m256i a = zoomed ? Zoomed(Div360(l.u), ox, zx) : _mm256_sub_epi32(Div360(l.u), ox);
    const __m256i b = zoomed ? Zoomed(Div360(l.v), oy, zy) : _mm256_sub_epi32(Div360(l.v), oy);
    const __m256i su = Mod(_mm256_abs_epi32(a), SW, mW), sv = Mod(_mm256_abs_epi32(b), SH, mH);
    Put(w, k, su, sv, all);
  }
  return k;
}

// A component times its factor, truncated.
[[gnu::target("avx2")]] inline __m256i Scaled(__m256i v, __m256 f) {
  return _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(v), f));
}

// The tinted tile: the 5-bit components are the pixel's fields on 16-bit
// screens (a second gather per pixel cost a third of the walk); elsewhere they
// come from PixelSplitTable (three bytes an entry, read as a 32-bit word; the
// last entry as the word ending at it).
[[gnu::target("avx2")]] int32_t RowZoomTint(const Walk& w, float zoomX, float zoomY, const Tint& t) {
  static_assert(sizeof(PixelSplit) == 3);
  Lanes l = Start(w);
  const __m256i ox = _mm256_set1_epi32(w.ox), oy = _mm256_set1_epi32(w.oy);
  const __m256i SW = _mm256_set1_epi32(w.SW), SH = _mm256_set1_epi32(w.SH);
  const __m256i mW = _mm256_set1_epi32(static_cast<int32_t>(0xFFFFFFFFu / static_cast<uint32_t>(w.SW)));
  const __m256i mH = _mm256_set1_epi32(static_cast<int32_t>(0xFFFFFFFFu / static_cast<uint32_t>(w.SH)));
  const __m256 zx = _mm256_set1_ps(zoomX), zy = _mm256_set1_ps(zoomY);
  const __m256 kr = _mm256_set1_ps(t.red), kg = _mm256_set1_ps(t.green), kb = _mm256_set1_ps(t.blue);
  const __m128i sr = _mm_cvtsi32_si128(t.redShift), sg = _mm_cvtsi32_si128(t.greenShift),
                sb = _mm_cvtsi32_si128(t.blueShift);
  const __m256i all = _mm256_set1_epi32(-1), byte = _mm256_set1_epi32(0xFF), top = _mm256_set1_epi32(0xFFFF);
  const __m256i last = _mm256_set1_epi32(w.last);
  const __m256i invalid = _mm256_set1_epi32(t.invalid), five = _mm256_set1_epi32(31);
  const auto* split = reinterpret_cast<const int*>(PixelSplitTable);
  int32_t k = 0;
  for (; k + 8 <= w.count; k += 8, Next(l)) {
    const __m256i a = Zoomed(Div360(l.u), ox, zx), b = Zoomed(Div360(l.v), oy, zy);
    const __m256i su = Mod(_mm256_abs_epi32(a), SW, mW), sv = Mod(_mm256_abs_epi32(b), SH, mH);
    const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(sv, _mm256_set1_epi32(w.sourceRow)), su);
    const __m256i p = Gather16(w.source, index, all, last);
    __m256i c;
    if (t.arithmetic) {
      const __m256i valid = _mm256_cmpeq_epi32(_mm256_and_si256(p, invalid), _mm256_setzero_si256());
      const __m256i q = _mm256_and_si256(p, valid);
      c = _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(_mm256_srl_epi32(q, sr), five),
                                          _mm256_slli_epi32(_mm256_and_si256(_mm256_srl_epi32(q, sg), five), 8)),
                          _mm256_slli_epi32(_mm256_and_si256(_mm256_srl_epi32(q, sb), five), 16));
    } else {
      const __m256i atEnd = _mm256_cmpeq_epi32(p, top);
      const __m256i at = _mm256_add_epi32(_mm256_add_epi32(p, _mm256_add_epi32(p, p)), atEnd);
      c = _mm256_i32gather_epi32(split, at, 1);
      c = _mm256_srlv_epi32(c, _mm256_and_si256(atEnd, _mm256_set1_epi32(8)));
    }
    const __m256i r = Scaled(_mm256_and_si256(c, byte), kr);
    const __m256i g = Scaled(_mm256_and_si256(_mm256_srli_epi32(c, 8), byte), kg);
    const __m256i bl = Scaled(_mm256_and_si256(_mm256_srli_epi32(c, 16), byte), kb);
    const __m256i tinted = _mm256_or_si256(_mm256_or_si256(_mm256_sll_epi32(r, sr), _mm256_sll_epi32(g, sg)),
                                           _mm256_sll_epi32(bl, sb));
    const __m256i write = _mm256_xor_si256(_mm256_cmpeq_epi32(p, _mm256_setzero_si256()), all);
    Store8(w.dest + k, _mm256_and_si256(tinted, top), write);
  }
  return k;
}

}  // namespace vec

// Sixteen pixels a step with AVX-512: the same arithmetic as the eight-lane
// walk, a masked gather and a masked 16-bit store. The eight-lane walk and the
// scalar one take what is left of the row.
// GCC 12's AVX-512 intrinsics pass an undefined vector as the unused merge
// source and then warn of it at every use (fixed in GCC 13).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
namespace vec16 {

#define OM_AVX512 gnu::target("avx512f,avx512bw,avx512vl")

inline bool HasAvx512() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vl");
  return has;
}

[[OM_AVX512]] inline __m512i Div360(__m512i u) {
  const __m512i m = _mm512_set1_epi32(static_cast<int32_t>(0xB60B60B7u));
  const __m512i even = _mm512_srli_epi64(_mm512_mul_epi32(u, m), 32);
  const __m512i odd = _mm512_mul_epi32(_mm512_srli_epi64(u, 32), m);
  const __m512i high = _mm512_mask_blend_epi32(0xAAAA, even, odd);
  const __m512i q = _mm512_srai_epi32(_mm512_add_epi32(high, u), 8);
  return _mm512_sub_epi32(q, _mm512_srai_epi32(u, 31));
}

[[OM_AVX512]] inline __m512i Zoomed(__m512i a, __m512i o, __m512 zoom) {
  const __m512 limit = _mm512_set1_ps(1073741824.0f);
  __m512 q = _mm512_div_ps(_mm512_cvtepi32_ps(_mm512_sub_epi32(a, o)), zoom);
  q = _mm512_min_ps(_mm512_max_ps(q, _mm512_sub_ps(_mm512_setzero_ps(), limit)), limit);
  return _mm512_cvttps_epi32(q);
}

// Samples the lanes inside the source rectangle and stores those not 0.
[[OM_AVX512]] inline void Put(const Walk& w, uint16_t* d, __m512i su, __m512i sv, __m512i SW, __m512i SH,
                              __m512i row, __m512i last) {
  const __mmask16 inside = _mm512_cmplt_epu32_mask(su, SW) & _mm512_cmplt_epu32_mask(sv, SH);
  __m512i index = _mm512_add_epi32(_mm512_mullo_epi32(sv, row), su);
  // The surface's very last pixel is read as the high half of the word before it.
  const __mmask16 atLast = _mm512_cmpeq_epi32_mask(index, last);
  index = _mm512_mask_sub_epi32(index, atLast, index, _mm512_set1_epi32(1));
  const __m512i words = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), inside, index, w.source, 2);
  const __m512i p = _mm512_and_si512(_mm512_mask_srli_epi32(words, atLast, words, 16), _mm512_set1_epi32(0xFFFF));
  const __mmask16 write = inside & _mm512_test_epi32_mask(p, p);
  _mm256_mask_storeu_epi16(d, write, _mm512_cvtepi32_epi16(p));
}

template <bool Zoom>
[[OM_AVX512]] int32_t Row(const Walk& w, float zoom) {
  const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  __m512i u = _mm512_add_epi32(_mm512_set1_epi32(w.u), _mm512_mullo_epi32(lane, _mm512_set1_epi32(w.C)));
  __m512i v = _mm512_add_epi32(_mm512_set1_epi32(w.v), _mm512_mullo_epi32(lane, _mm512_set1_epi32(w.S)));
  const __m512i stepU = _mm512_set1_epi32(16 * w.C), stepV = _mm512_set1_epi32(16 * w.S);
  const __m512i ox = _mm512_set1_epi32(w.ox), oy = _mm512_set1_epi32(w.oy);
  const __m512i SW = _mm512_set1_epi32(w.SW), SH = _mm512_set1_epi32(w.SH);
  const __m512i row = _mm512_set1_epi32(w.sourceRow), last = _mm512_set1_epi32(w.last);
  const __m512 z = _mm512_set1_ps(zoom);
  uint16_t* d = w.dest;
  int32_t k = 0;
  for (; k + 16 <= w.count; k += 16) {
    const __m512i a = Div360(u), b = Div360(v);
    const __m512i su = Zoom ? Zoomed(a, ox, z) : _mm512_sub_epi32(a, ox);
    const __m512i sv = Zoom ? Zoomed(b, oy, z) : _mm512_sub_epi32(b, oy);
    Put(w, d + k, su, sv, SW, SH, row, last);
    u = _mm512_add_epi32(u, stepU);
    v = _mm512_add_epi32(v, stepV);
  }
  return k;
}

#undef OM_AVX512

}  // namespace vec16
#pragma GCC diagnostic pop
#endif

// The part of a row that can land inside the source rectangle, with a margin:
// the walk's own test still decides every pixel in it, and none outside it
// could pass (u / 360 is within 1 of the exact quotient, a zoomed one within
// 1 / |zoom| more, each quotient is monotonic along the row). On a rotated
// picture most of the rectangle's rows are partly uncovered.
Walk Covered(const Walk& w, float zoom) {
  const double z = zoom, slack = 2.0 + 1.0 / std::fabs(z);
  double lo = 0, hi = w.count;  // pixels k of the row, lo <= k < hi
  // Where origin + k × step over 360, less the offset, divided by the zoom lies within the side.
  auto clip = [&](int32_t origin, int32_t step, int32_t offset, int32_t side) {
    double a = -slack * z, b = (side + slack) * z;
    if (a > b) std::swap(a, b);
    a = (a + offset) * 360.0 - origin;
    b = (b + offset) * 360.0 - origin;
    if (step == 0) {
      if (a > 0 || b < 0) hi = lo;
      return;
    }
    double k0 = a / step, k1 = b / step;
    if (k0 > k1) std::swap(k0, k1);
    lo = std::max(lo, std::floor(k0) - 2);
    hi = std::min(hi, std::ceil(k1) + 3);
  };
  clip(w.u, w.C, w.ox, w.SW);
  clip(w.v, w.S, w.oy, w.SH);
  if (hi <= lo) {
    Walk none = w;
    none.count = 0;
    return none;
  }
  Walk part = From(w, static_cast<int32_t>(lo));
  part.count = static_cast<int32_t>(hi - lo);
  return part;
}

void RowBlt(const Walk& row) {
  Walk w = Covered(row, 1.0f);
  int32_t k = 0;
#if defined(__x86_64__)
  if (vec16::HasAvx512()) w = From(w, vec16::Row<false>(w, 1.0f));
  if (pixels::avx2::HasAvx2()) k = vec::RowBlt(w);
#endif
  RowBltScalar(From(w, k));
}
void RowTile(const Walk& w) {
  int32_t k = 0;
#if defined(__x86_64__)
  if (pixels::avx2::HasAvx2()) k = vec::RowTile(w, 1.0f, 1.0f, false);
#endif
  RowTileScalar(From(w, k));
}
void RowZoomBlt(const Walk& row, float zoom) {
  Walk w = Covered(row, zoom);
  int32_t k = 0;
#if defined(__x86_64__)
  if (vec16::HasAvx512()) w = From(w, vec16::Row<true>(w, zoom));
  if (pixels::avx2::HasAvx2()) k = vec::RowZoomBlt(w, zoom);
#endif
  RowZoomBltScalar(From(w, k), zoom);
}
void RowZoomTint(const Walk& w, float zoomX, float zoomY, const Tint& t) {
  int32_t k = 0;
#if defined(__x86_64__)
  if (pixels::avx2::HasAvx2()) k = vec::RowZoomTint(w, zoomX, zoomY, t);
#endif
  RowZoomTintScalar(From(w, k), zoomX, zoomY, t);
}
void RowZoomTile(const Walk& w, float zoomX, float zoomY) {
  int32_t k = 0;
#if defined(__x86_64__)
  if (pixels::avx2::HasAvx2()) k = vec::RowTile(w, zoomX, zoomY, true);
#endif
  RowZoomTileScalar(From(w, k), zoomX, zoomY);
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
  if (!pixels::ClipEffect(a)) return 1;  // a.sx, a.sy: the first visible column and row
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
  walk.last = (src.height - 1 - sy1) * src.row + (src.width - 1 - sx1);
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
  const int64_t side = LongerSide(sx1, sy1, sx2, sy2);
  if (!CentredZoomFits(zoom, side)) return 1;
  if (!UsableZoom(zoom, CallNumerator(dx1, dy1, dx2, dy2, std::fabs(static_cast<double>(zoom)) * side))) return 1;
  return RunRotation(dx1, dy1, dx2, dy2, angle, object, sx1, sy1, sx2, sy2, &zoom,
                     [zoom](const Walk& w, int32_t) { RowZoomBlt(w, zoom); }, NoSkip);
}

int32_t RotateZoomTile(int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t angle, float zoom, int32_t object,
                       int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  const double side = static_cast<double>(LongerSide(sx1, sy1, sx2, sy2));
  if (!UsableZoom(zoom, CallNumerator(dx1, dy1, dx2, dy2, side))) return 1;
  return RunRotation(dx1, dy1, dx2, dy2, angle, object, sx1, sy1, sx2, sy2, nullptr,
                     [zoom](const Walk& w, int32_t) { RowZoomTile(w, zoom, zoom); }, NoSkip);
}

int32_t RowZoomTile(int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t angle, float zoomX, float zoomXStep,
                    float zoomY, float zoomYStep, float kRed, float kGreen, float kBlue, int32_t object, int32_t sx1,
                    int32_t sy1, int32_t sx2, int32_t sy2) {
  // Factors above 1 would spill into the neighbouring channel (and huge ones
  // overflow the conversion): they are held to 0 .. 1, NaN counting as 0.
  auto factor = [](float k) { return k >= 0.0f ? std::min(k, 1.0f) : 0.0f; };
  const pixels::ScreenFormat format = pixels::BackBufferFormat();
  const Tint tint{factor(kRed),
                  factor(kGreen),
                  factor(kBlue),
                  ScreenState.Red5Shift,
                  ScreenState.Green5Shift,
                  ScreenState.Blue5Shift,
                  format != pixels::ScreenFormat::Other,
                  pixels::CurrentFormat16().unused};
  // The zooms advance row by row from the arguments; a row whose zoom is not
  // usable (0, NaN, or so small that a quotient could leave the walk's range) draws nothing.
  const double numerator = CallNumerator(dx1, dy1, dx2, dy2, static_cast<double>(LongerSide(sx1, sy1, sx2, sy2)));
  float zx = zoomX, zy = zoomY;
  auto advance = [&](int32_t) {
    zx += zoomXStep;
    zy += zoomYStep;
  };
  return RunRotation(
      dx1, dy1, dx2, dy2, angle, object, sx1, sy1, sx2, sy2, nullptr,
      [&](const Walk& w, int32_t j) {
        if (UsableZoom(zx, numerator) && UsableZoom(zy, numerator)) RowZoomTint(w, zx, zy, tint);
        advance(j);
      },
      advance);
}

}  // namespace omDraw
