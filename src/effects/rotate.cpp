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

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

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

#if defined(__wasm_simd128__)
// Four pixels a step with WebAssembly SIMD: the eight-lane walk's arithmetic
// (there is no gather: the four samples are read one by one). The scalar rows
// take what is left of the row.
namespace wasm {

struct Lanes {
  v128_t u, v, stepU, stepV;
};

inline Lanes Start(const Walk& w) {
  const v128_t lane = wasm_i32x4_make(0, 1, 2, 3);
  return {wasm_i32x4_add(wasm_i32x4_splat(w.u), wasm_i32x4_mul(lane, wasm_i32x4_splat(w.C))),
          wasm_i32x4_add(wasm_i32x4_splat(w.v), wasm_i32x4_mul(lane, wasm_i32x4_splat(w.S))),
          wasm_i32x4_splat(4 * w.C), wasm_i32x4_splat(4 * w.S)};
}

inline void Next(Lanes& l) {
  l.u = wasm_i32x4_add(l.u, l.stepU);
  l.v = wasm_i32x4_add(l.v, l.stepV);
}

// The high halves of the four 64-bit products.
inline v128_t HighHalves(v128_t low, v128_t high) { return wasm_i32x4_shuffle(low, high, 1, 3, 5, 7); }

// Signed division by 360 truncating toward zero (as gather16.h's Div360).
inline v128_t Div360(v128_t u) {
  const v128_t m = wasm_i32x4_splat(static_cast<int32_t>(0xB60B60B7u));
  const v128_t high = HighHalves(wasm_i64x2_extmul_low_i32x4(u, m), wasm_i64x2_extmul_high_i32x4(u, m));
  const v128_t q = wasm_i32x4_shr(wasm_i32x4_add(high, u), 8);
  return wasm_i32x4_sub(q, wasm_i32x4_shr(u, 31));
}

// n mod d for n < 2^31 with m = floor((2^32 - 1) / d), as FastMod.
inline v128_t Mod(v128_t n, v128_t d, v128_t m) {
  const v128_t q = HighHalves(wasm_u64x2_extmul_low_u32x4(n, m), wasm_u64x2_extmul_high_u32x4(n, m));
  const v128_t r = wasm_i32x4_sub(n, wasm_i32x4_mul(q, d));
  return wasm_i32x4_sub(r, wasm_v128_and(wasm_u32x4_ge(r, d), d));
}

// trunc((a - o) / zoom), held inside ±2^30 like TruncQuotient.
inline v128_t Zoomed(v128_t a, v128_t o, v128_t zoom) {
  const v128_t limit = wasm_f32x4_splat(1073741824.0f);
  v128_t q = wasm_f32x4_div(wasm_f32x4_convert_i32x4(wasm_i32x4_sub(a, o)), zoom);
  q = wasm_f32x4_pmin(wasm_f32x4_pmax(q, wasm_f32x4_neg(limit)), limit);
  return wasm_i32x4_trunc_sat_f32x4(q);
}

// 0 <= v < limit per lane.
inline v128_t Below(v128_t v, v128_t limit) { return wasm_u32x4_lt(v, limit); }

// The samples at index where `use` is set (0 elsewhere).
inline v128_t Sample(const uint16_t* s, v128_t index, v128_t use) {
  index = wasm_v128_and(index, use);
  return wasm_v128_and(wasm_i32x4_make(s[wasm_i32x4_extract_lane(index, 0)], s[wasm_i32x4_extract_lane(index, 1)],
                                       s[wasm_i32x4_extract_lane(index, 2)], s[wasm_i32x4_extract_lane(index, 3)]),
                       use);
}

// The four 16-bit values of p (0 .. 0xFFFF) where `write` is set, the old pixels elsewhere.
inline void Store4(uint16_t* d, v128_t p, v128_t write) {
  const v128_t old = wasm_u32x4_load16x4(d);
  const v128_t out = wasm_v128_bitselect(p, old, write);
  wasm_v128_store64_lane(d, wasm_u16x8_narrow_i32x4(out, out), 0);
}

inline void Put(const Walk& w, int32_t k, v128_t su, v128_t sv, v128_t inside) {
  const v128_t index = wasm_i32x4_add(wasm_i32x4_mul(sv, wasm_i32x4_splat(w.sourceRow)), su);
  const v128_t p = Sample(w.source, index, inside);
  Store4(w.dest + k, p, wasm_v128_andnot(inside, wasm_i32x4_eq(p, wasm_i32x4_splat(0))));
}

int32_t RowBlt(const Walk& w, bool zoomed, float zoom) {
  Lanes l = Start(w);
  const v128_t ox = wasm_i32x4_splat(w.ox), oy = wasm_i32x4_splat(w.oy);
  const v128_t SW = wasm_i32x4_splat(w.SW), SH = wasm_i32x4_splat(w.SH), z = wasm_f32x4_splat(zoom);
  int32_t k = 0;
  for (; k + 4 <= w.count; k += 4, Next(l)) {
    const v128_t su = zoomed ? Zoomed(Div360(l.u), ox, z) : wasm_i32x4_sub(Div360(l.u), ox);
    const v128_t sv = zoomed ? Zoomed(Div360(l.v), oy, z) : wasm_i32x4_sub(Div360(l.v), oy);
    Put(w, k, su, sv, wasm_v128_and(Below(su, SW), Below(sv, SH)));
  }
  return k;
}

// The tile's source place of the four pixels.
struct TileStep {
  v128_t ox, oy, SW, SH, mW, mH, zx, zy;
  bool zoomed;
  TileStep(const Walk& w, float zoomX, float zoomY, bool zoom)
      : ox(wasm_i32x4_splat(w.ox)), oy(wasm_i32x4_splat(w.oy)), SW(wasm_i32x4_splat(w.SW)),
        SH(wasm_i32x4_splat(w.SH)),
        mW(wasm_i32x4_splat(static_cast<int32_t>(0xFFFFFFFFu / static_cast<uint32_t>(w.SW)))),
        mH(wasm_i32x4_splat(static_cast<int32_t>(0xFFFFFFFFu / static_cast<uint32_t>(w.SH)))),
        zx(wasm_f32x4_splat(zoomX)), zy(wasm_f32x4_splat(zoomY)), zoomed(zoom) {}
  v128_t Index(const Walk& w, const Lanes& l) const {
    const v128_t a = zoomed ? Zoomed(Div360(l.u), ox, zx) : wasm_i32x4_sub(Div360(l.u), ox);
    const v128_t b = zoomed ? Zoomed(Div360(l.v), oy, zy) : wasm_i32x4_sub(Div360(l.v), oy);
    const v128_t su = Mod(wasm_i32x4_abs(a), SW, mW), sv = Mod(wasm_i32x4_abs(b), SH, mH);
    return wasm_i32x4_add(wasm_i32x4_mul(sv, wasm_i32x4_splat(w.sourceRow)), su);
  }
};

int32_t RowTile(const Walk& w, float zoomX, float zoomY, bool zoomed) {
  Lanes l = Start(w);
  const TileStep step(w, zoomX, zoomY, zoomed);
  const v128_t all = wasm_i32x4_splat(-1);
  int32_t k = 0;
  for (; k + 4 <= w.count; k += 4, Next(l)) {
    const v128_t p = Sample(w.source, step.Index(w, l), all);
    Store4(w.dest + k, p, wasm_v128_not(wasm_i32x4_eq(p, wasm_i32x4_splat(0))));
  }
  return k;
}

// A component times its factor, truncated.
inline v128_t Scaled(v128_t v, v128_t f) {
  return wasm_i32x4_trunc_sat_f32x4(wasm_f32x4_mul(wasm_f32x4_convert_i32x4(v), f));
}

int32_t RowZoomTint(const Walk& w, float zoomX, float zoomY, const Tint& t) {
  Lanes l = Start(w);
  const TileStep step(w, zoomX, zoomY, true);
  const v128_t kr = wasm_f32x4_splat(t.red), kg = wasm_f32x4_splat(t.green), kb = wasm_f32x4_splat(t.blue);
  const v128_t all = wasm_i32x4_splat(-1), five = wasm_i32x4_splat(31), zero = wasm_i32x4_splat(0);
  const v128_t invalid = wasm_i32x4_splat(t.invalid);
  int32_t k = 0;
  for (; k + 4 <= w.count; k += 4, Next(l)) {
    const v128_t p = Sample(w.source, step.Index(w, l), all);
    v128_t r, g, b;
    if (t.arithmetic) {
      const v128_t q = wasm_v128_and(p, wasm_i32x4_eq(wasm_v128_and(p, invalid), zero));
      r = wasm_v128_and(wasm_u32x4_shr(q, t.redShift), five);
      g = wasm_v128_and(wasm_u32x4_shr(q, t.greenShift), five);
      b = wasm_v128_and(wasm_u32x4_shr(q, t.blueShift), five);
    } else {
      const PixelSplit c[4] = {PixelSplitTable[wasm_u32x4_extract_lane(p, 0)], PixelSplitTable[wasm_u32x4_extract_lane(p, 1)],
                               PixelSplitTable[wasm_u32x4_extract_lane(p, 2)], PixelSplitTable[wasm_u32x4_extract_lane(p, 3)]};
      r = wasm_i32x4_make(c[0].red, c[1].red, c[2].red, c[3].red);
      g = wasm_i32x4_make(c[0].green, c[1].green, c[2].green, c[3].green);
      b = wasm_i32x4_make(c[0].blue, c[1].blue, c[2].blue, c[3].blue);
    }
    const v128_t tinted = wasm_v128_or(wasm_v128_or(wasm_i32x4_shl(Scaled(r, kr), t.redShift),
                                                    wasm_i32x4_shl(Scaled(g, kg), t.greenShift)),
                                       wasm_i32x4_shl(Scaled(b, kb), t.blueShift));
    Store4(w.dest + k, wasm_v128_and(tinted, wasm_i32x4_splat(0xFFFF)), wasm_v128_not(wasm_i32x4_eq(p, zero)));
  }
  return k;
}

}  // namespace wasm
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
#elif defined(__wasm_simd128__)
  k = wasm::RowBlt(w, false, 1.0f);
#endif
  RowBltScalar(From(w, k));
}
void RowTile(const Walk& w) {
  int32_t k = 0;
#if defined(__x86_64__)
  if (pixels::avx2::HasAvx2()) k = vec::RowTile(w, 1.0f, 1.0f, false);
#elif defined(__wasm_simd128__)
  k = wasm::RowTile(w, 1.0f, 1.0f, false);
#endif
  RowTileScalar(From(w, k));
}
void RowZoomBlt(const Walk& row, float zoom) {
  Walk w = Covered(row, zoom);
  int32_t k = 0;
#if defined(__x86_64__)
  if (vec16::HasAvx512()) w = From(w, vec16::Row<true>(w, zoom));
  if (pixels::avx2::HasAvx2()) k = vec::RowZoomBlt(w, zoom);
#elif defined(__wasm_simd128__)
  k = wasm::RowBlt(w, true, zoom);
#endif
  RowZoomBltScalar(From(w, k), zoom);
}
void RowZoomTint(const Walk& w, float zoomX, float zoomY, const Tint& t) {
  int32_t k = 0;
#if defined(__x86_64__)
  if (pixels::avx2::HasAvx2()) k = vec::RowZoomTint(w, zoomX, zoomY, t);
#elif defined(__wasm_simd128__)
  k = wasm::RowZoomTint(w, zoomX, zoomY, t);
#endif
  RowZoomTintScalar(From(w, k), zoomX, zoomY, t);
}
void RowZoomTile(const Walk& w, float zoomX, float zoomY) {
  int32_t k = 0;
#if defined(__x86_64__)
  if (pixels::avx2::HasAvx2()) k = vec::RowTile(w, zoomX, zoomY, true);
#elif defined(__wasm_simd128__)
  k = wasm::RowTile(w, zoomX, zoomY, true);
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
