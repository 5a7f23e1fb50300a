// Warps: effects that move pixels instead of recolouring them. They use the
// effect frame's clipping and locks, with walks of their own.
#include <algorithm>
#include <cmath>
#include <vector>

#include "om/effects.h"
#include "pixels/channel_math.h"
#include "pixels/effect_frame.h"
#include "pixels/gather16.h"
#include "plat/vector_clones.h"

namespace {

using pixels::EffectArea;
using pixels::EffectLocks;
using pixels::LockedPixels;

// One ripple sample row: every step-th source pixel of the row scattered to
// where the wave puts it, raw (value 0 included). A sample that lands outside
// the clip rectangle or the back buffer is written to a spare pixel instead,
// so the loop has no branch. `cosine` and `envelope` hold the wave's two
// factors for the row's samples.
struct RippleRow {
  const uint16_t* source;
  uint16_t* dest;
  int32_t destRow;
  int64_t x, y;
  int64_t left, top, right, bottom;  // where a sample may land, absolute
  int32_t r;
  int32_t amplitude;
  float scale, skew;
  const float* cosine;
  const float* envelope;
};

// A float made an int32 by truncation, held inside ±2^30 first (NaN as 0) so
// the conversion is defined whatever the wave's size; branch-free for the vector loop.
[[gnu::always_inline]] inline int32_t TruncHeld(float v) {
  constexpr float limit = 1073741824.0f;
  v = v != v ? 0.0f : v;
  v = v < -limit ? -limit : v;
  v = v > limit ? limit : v;
  return static_cast<int32_t>(v);
}

// Where each of the row's n samples lands, relative to (x, y), and whether it
// lands inside; a vector loop. Contraction is off: a fused multiply-add (the
// wide clones have it) would round the wave differently from the plain loop.
OM_WIDE_CLONES [[gnu::optimize("fp-contract=off")]] void RippleTargets(
    const RippleRow& k, int32_t n, int32_t step, int32_t left, int32_t top, int32_t right, int32_t bottom,
    int32_t* __restrict dx, int32_t* __restrict dy, int32_t* __restrict inside) {
  const float* __restrict cosine = k.cosine;
  const float* __restrict envelope = k.envelope;
  const float r = static_cast<float>(k.r), amplitude = static_cast<float>(k.amplitude), skewed = r * k.skew;
  const float scale = k.scale;
  for (int32_t i = 0; i < n; ++i) {
    const float R = r + (cosine[i] * envelope[i] + 1) * amplitude / 2;
    const int32_t X = TruncHeld((static_cast<float>(i * step) + skewed) * scale);
    const int32_t Y = TruncHeld(R * scale);
    dx[i] = X;
    dy[i] = Y;
    inside[i] = (X >= left) & (X < right) & (Y >= top) & (Y < bottom);
  }
}

void RippleSamples(const RippleRow& k, int64_t w, int64_t step) {
  // The clip relative to (x, y), held to 32 bits: the offsets lie within ±2^30.
  const auto relative = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  const auto n = static_cast<int32_t>((w + step - 1) / step);
  thread_local std::vector<int32_t> dx, dy, inside;
  dx.resize(static_cast<size_t>(n));
  dy.resize(static_cast<size_t>(n));
  inside.resize(static_cast<size_t>(n));
  RippleTargets(k, n, static_cast<int32_t>(step), relative(k.left - k.x), relative(k.top - k.y),
                relative(k.right - k.x), relative(k.bottom - k.y), dx.data(), dy.data(), inside.data());
  uint16_t spare = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int64_t X = k.x + dx[static_cast<size_t>(i)], Y = k.y + dy[static_cast<size_t>(i)];
    uint16_t* target = inside[static_cast<size_t>(i)] ? k.dest + Y * k.destRow + X : &spare;  // a select, not a branch
    *target = k.source[static_cast<int64_t>(i) * step];
  }
}

// The wave's factors at every sample of the last rectangle, kept between calls:
// exp(ny² - nx²) and the distance sqrt(nx² + ny²) depend only on the
// rectangle's size and the sampling, the cosine of distance × frequency also on
// the frequency, and a ripple is drawn frame after frame over the same
// rectangle. The same float operations as per sample, so the same values.
struct RippleWave {
  int32_t SW = 0, SH = 0, w = 0, h = 0, step = 0;
  int32_t frequency = 0;
  bool positions = false, cosines = false;
  int64_t columns = 0;
  std::vector<float> envelope, distance, cosine;  // rows of `columns` samples

  void Prepare(int32_t sw, int32_t sh, int32_t aw, int32_t ah, int32_t st, int32_t f) {
    if (!positions || sw != SW || sh != SH || aw != w || ah != h || st != step) {
      SW = sw, SH = sh, w = aw, h = ah, step = st;
      columns = (int64_t{w} + step - 1) / step;
      const int64_t rows = (int64_t{h} + step - 1) / step;
      const auto n = static_cast<size_t>(columns * rows);
      envelope.resize(n);
      distance.resize(n);
      const double nxFactor = 2.0 / SW, nyFactor = 2.0 / SH;
      size_t i = 0;
      for (int64_t r = 0; r < h; r += step) {
        const float ny = static_cast<float>(static_cast<double>(r) * nyFactor - 1.0);
        for (int64_t c = 0; c < w; c += step, ++i) {
          const float nx = static_cast<float>(static_cast<double>(c) * nxFactor - 1.0);
          envelope[i] = std::exp(ny * ny - nx * nx);
          distance[i] = std::sqrt(nx * nx + ny * ny);
        }
      }
      positions = true;
      cosines = false;
    }
    if (!cosines || f != frequency) {
      frequency = f;
      cosine.resize(distance.size());
      for (size_t i = 0; i < distance.size(); ++i) cosine[i] = std::cos(distance[i] * static_cast<float>(f));
      cosines = true;
    }
  }
};

// Source pixels over the destination, 0 transparent.
void KeyRow(uint16_t* __restrict d, const uint16_t* __restrict s, int32_t n) {
  for (int32_t i = 0; i < n; ++i) d[i] = s[i] != 0 ? s[i] : d[i];
}
// One held pixel over n destination pixels; nothing when it is 0.
void KeyFill(uint16_t* __restrict d, int32_t n, uint16_t v) {
  if (v == 0) return;
  std::fill(d, d + n, v);
}

// p where `write`, else old, as a mask: a gathering loop stays scalar, and
// there the compiler would turn `write ? p : old` into a mispredicted branch.
inline uint16_t Choose(bool write, uint16_t p, uint16_t old) {
  const uint16_t m = static_cast<uint16_t>(-static_cast<int32_t>(write));
  return static_cast<uint16_t>((p & m) | (old & ~m));
}

// One row of the red displacement: `red` holds the 5-bit red of every high
// byte (the red channel lies in it on both 16-bit layouts).
void DisplaceRow(uint16_t* d, const uint16_t* __restrict s, int32_t n, int32_t row, int32_t below, int32_t level,
                 const uint8_t* __restrict red) {
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t p = s[i];
    int32_t shift = red[p >> 8] - level;
    shift = shift < 1 || shift >= below ? 0 : shift;
    const uint16_t moved = d[static_cast<ptrdiff_t>(shift) * row + i];
    d[i] = Choose(p != 0, moved, d[i]);
  }
}

#if defined(__x86_64__)
// Eight pixels a step; returns how many it did. The red component is the
// field at `redShift`, 0 where a bit of `invalid` is set (bit 15 on 5-5-5),
// which is what the table holds on both layouts: the walk then gathers only
// the moved pixel. `last` is the index of the back buffer's final pixel
// counted from d.
[[gnu::target("avx2")]] int32_t DisplaceRow8(uint16_t* d, const uint16_t* s, int32_t n, int32_t row, int32_t below,
                                             int32_t level, int32_t redShift, uint16_t invalid, int32_t last) {
  using namespace pixels::avx2;
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i L = _mm256_set1_epi32(level), reach = _mm256_set1_epi32(below), one = _mm256_set1_epi32(1);
  const __m256i rows = _mm256_set1_epi32(row), all = _mm256_set1_epi32(-1), end = _mm256_set1_epi32(last);
  const __m256i bad = _mm256_set1_epi32(invalid), five = _mm256_set1_epi32(31);
  const __m128i shiftRed = _mm_cvtsi32_si128(redShift);
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i p = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
    const __m256i valid = _mm256_cmpeq_epi32(_mm256_and_si256(p, bad), _mm256_setzero_si256());
    const __m256i r = _mm256_and_si256(_mm256_srl_epi32(_mm256_and_si256(p, valid), shiftRed), five);
    __m256i shift = _mm256_sub_epi32(r, L);
    const __m256i none = _mm256_or_si256(_mm256_cmpgt_epi32(one, shift), _mm256_cmpgt_epi32(reach, shift) ^ all);
    shift = _mm256_andnot_si256(none, shift);
    const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(shift, rows), _mm256_add_epi32(lane, _mm256_set1_epi32(i)));
    const __m256i moved = Gather16(d, index, all, end);
    Store8(d + i, moved, _mm256_xor_si256(_mm256_cmpeq_epi32(p, _mm256_setzero_si256()), all));
  }
  return i;
}
#endif

}  // namespace

namespace omDraw {

int32_t RippleBlt(int32_t x, int32_t y, int32_t amplitude, int32_t frequency, int32_t step, float scale, float skew,
                  int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  // A step below 1 would never leave the walk (0) or stop at once (negative): refused.
  if (step < 1) return 1;
  EffectArea a = pixels::AreaOf(x, y, sx1, sy1, sx2, sy2);
  if (!pixels::ClipEffect(a)) return 1;
  EffectLocks locks(object);
  if (!locks.Locked()) return 0;
  const LockedPixels& src = locks.Source();
  const LockedPixels& dst = locks.Dest();
  if (!src.Holds(a.sx, a.sy, a.w, a.h) || a.w == 0 || a.h == 0) return 1;
  // The rectangle's size for the normalised coordinates: after the left and
  // top clip, before the right and bottom one; at least w and h, so both positive.
  const int32_t SW = sx2 - a.sx, SH = sy2 - a.sy;
  static RippleWave wave;
  wave.Prepare(SW, SH, a.w, a.h, step, frequency);
  RippleRow k{};
  k.destRow = dst.row;
  k.dest = dst.pixels;
  k.left = std::max<int64_t>(ClipRect.left, 0);
  k.top = std::max<int64_t>(ClipRect.top, 0);
  k.right = std::min<int64_t>(ClipRect.right, dst.width);
  k.bottom = std::min<int64_t>(ClipRect.bottom, dst.height);
  k.amplitude = amplitude;
  k.scale = scale;
  k.skew = skew;
  // The samples land relative to the clipped position.
  k.x = a.x;
  k.y = a.y;
  for (int64_t r = 0, row = 0; r < a.h; r += step, ++row) {
    k.r = static_cast<int32_t>(r);
    k.source = src.At(a.sx, a.sy + k.r);
    k.cosine = wave.cosine.data() + row * wave.columns;
    k.envelope = wave.envelope.data() + row * wave.columns;
    RippleSamples(k, a.w, step);
  }
  return 1;
}

int32_t StretchEdge(int32_t x, int32_t y, int32_t mode, int32_t edge, int32_t object, int32_t sx1, int32_t sy1,
                    int32_t sx2, int32_t sy2) {
  const int32_t k = static_cast<uint16_t>(edge);
  // The far edge from the screen's size, in 64 bits and held to int: an sx1
  // or sy1 near the limits gives a rectangle the clip refuses, not a wrap.
  const auto held = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  if (mode == 0) sx2 = held(int64_t{ScreenState.ScreenWidth} - sx1);
  if (mode == 2) sy2 = held(int64_t{ScreenState.ScreenHeight} - sy1);
  EffectArea a = pixels::AreaOf(x, y, sx1, sy1, sx2, sy2);
  if (!pixels::ClipEffect(a)) return 1;
  EffectLocks locks(object);
  if (!locks.Locked()) return 0;
  if (mode < 0 || mode > 3) return 1;
  const LockedPixels& src = locks.Source();
  const LockedPixels& dst = locks.Dest();
  if (!pixels::ClipToBuffer(a, dst)) return 1;
  const int32_t w = a.w, h = a.h;
  // The source columns and rows this mode reads: the held column or row k and
  // the picture part on its side. An edge beyond the object is refused when it
  // would be read.
  int64_t c0 = 0, c1 = w - 1, r0 = 0, r1 = h - 1;
  if (mode == 0) c1 = std::min<int64_t>(k, w - 1);
  if (mode == 1) c0 = k, c1 = std::max<int64_t>(k, w - 1);
  if (mode == 2) r1 = std::min<int64_t>(k, h - 1);
  if (mode == 3) r0 = k, r1 = std::max<int64_t>(k, h - 1);
  if ((c1 >= c0 && r1 >= r0) && !src.Holds(static_cast<int32_t>(a.sx + c0), static_cast<int32_t>(a.sy + r0),
                                           static_cast<int32_t>(c1 - c0 + 1), static_cast<int32_t>(r1 - r0 + 1)))
    return 1;

  if (mode == 0 || mode == 1) {
    if (h <= 0) return 1;
    // Mode 1 also sets screen columns 0 .. x - 1 (the low 16 bits of the
    // clipped x, held to the back buffer) to the held column, value 0 included.
    const int32_t fill = mode == 1 ? std::min<int32_t>(static_cast<uint16_t>(a.x), dst.width) : 0;
    for (int32_t j = 0; j < h; ++j) {
      const uint16_t* s = src.At(a.sx, a.sy + j);
      uint16_t* d = dst.At(a.x, a.y + j);
      // Mode 0 reads the held column only where a column lies beyond it.
      const uint16_t held = mode == 1 || k < w ? s[k] : 0;
      // Columns up to the edge, then the rest: each part one plain select loop.
      const int32_t split = std::min(k + 1, w);
      if (mode == 0) {
        KeyRow(d, s, split);
        KeyFill(d + split, w - split, held);
      } else {
        KeyFill(d, split, held);
        KeyRow(d + split, s + split, w - split);
      }
      uint16_t* line = dst.At(0, a.y + j);
      for (int32_t i = 0; i < fill; ++i) line[i] = held;
    }
    return 1;
  }
  if (w <= 0) return 1;
  const uint16_t* heldRow = h > 0 || mode == 3 ? src.At(a.sx, static_cast<int32_t>(a.sy + (mode == 2 ? r1 : k))) : nullptr;
  if (mode == 3) {
    // Screen rows 0 .. y - 1 (the low 16 bits of the clipped y) across the
    // clipped columns take the held row unconditionally.
    const int32_t fill = std::min<int32_t>(static_cast<uint16_t>(a.y), dst.height);
    for (int32_t j = 0; j < fill; ++j) std::copy(heldRow, heldRow + w, dst.At(a.x, j));
  }
  for (int32_t j = 0; j < h; ++j) {
    const bool picture = mode == 2 ? j <= k : j > k;
    const uint16_t* s = picture ? src.At(a.sx, a.sy + j) : heldRow;
    uint16_t* d = dst.At(a.x, a.y + j);
    KeyRow(d, s, w);
  }
  return 1;
}

int32_t DisplaceByRed(int32_t x, int32_t y, float strength, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2,
                      int32_t sy2) {
  EffectArea a = pixels::AreaOf(x, y, sx1, sy1, sx2, sy2);
  if (!pixels::ClipEffect(a)) return 1;
  EffectLocks locks(object);
  if (!locks.Locked()) return 0;
  const LockedPixels& src = locks.Source();
  const LockedPixels& dst = locks.Dest();
  if (!pixels::ClipToBuffer(a, dst) || !src.Holds(a.sx, a.sy, a.w, a.h)) return 1;
  // The level in double precision; a strength whose level leaves ±2^30 (or is
  // NaN) is held there: every shift is then 0 or larger than the rectangle.
  double level = std::trunc(31.0 - static_cast<double>(strength) * 31.0);
  level = std::isnan(level) ? 31.0 : std::clamp(level, -1073741824.0, 1073741824.0);
  const int32_t L = static_cast<int32_t>(level);
  // On 5-6-5 and 5-5-5 the red component depends on the high byte alone (in
  // 5-5-5 bit 15 makes the table's whole entry 0, also a high-byte matter):
  // a 256-entry copy of the table's red replaces the large table there.
  uint8_t red[256] = {};
  const ScreenStateRecord& f = ScreenState;
  const bool highByte = (f.RedShift == 11 || f.RedShift == 10) && f.GreenShift == 5 && f.BlueShift == 0;
  for (int32_t b = 0; b < 256; ++b) red[b] = PixelSplitTable[b << 8].red;
#if defined(__x86_64__)
  const pixels::Format16 split = pixels::CurrentFormat16();
#endif
  for (int32_t j = 0; j < a.h; ++j) {
    const uint16_t* s = src.At(a.sx, a.sy + j);
    uint16_t* d = dst.At(a.x, a.y + j);
    const int32_t below = a.h - j;  // a shift must stay inside the clipped rectangle
    if (highByte) {
      int32_t done = 0;
#if defined(__x86_64__)
      const int32_t last = (dst.height - 1 - (a.y + j)) * dst.row + (dst.width - 1 - a.x);
      if (pixels::avx2::HasAvx2())
        done = DisplaceRow8(d, s, a.w, dst.row, below, L, split.red5Shift, split.unused, last);
#endif
      DisplaceRow(d + done, s + done, a.w - done, dst.row, below, L, red);
      continue;
    }
    for (int32_t i = 0; i < a.w; ++i) {
      const uint16_t p = s[i];
      int32_t shift = PixelSplitTable[p].red - L;
      shift = shift < 1 || shift >= below ? 0 : shift;
      const uint16_t moved = d[static_cast<ptrdiff_t>(shift) * dst.row + i];
      d[i] = p != 0 ? moved : d[i];
    }
  }
  return 1;
}

}  // namespace omDraw
