// Back-buffer filters on 16-bit screens: the rising flame blur with flicker,
// the in-place blur, both optionally cooling channels, the 2x and 4x zooms
// through the work object, the disc mosaic and the grain. Each changes a
// rectangle of the back buffer in place, clipped to the back buffer.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "effects/effect_frame.h"
#include "effects/screen_frame.h"
#include "om/display.h"
#include "om/effects.h"
#include "om/sprites.h"

FilterStateRecord FilterState;

namespace {

using effects::LockedPixels;
using effects::ScreenArea;

// A noise position that reaches the end of NoiseTable jumps to rand() mod 1000;
// one set from outside the table is taken as its nearest end.
int32_t NoiseAt(int32_t q) { return std::clamp(q, 0, NoiseTableSize - 1); }

// The flames' flicker depends only on NoiseTable, not on the pixels: a table
// value N gives N - 1 blurred pixels and one copied pixel (one copy for N of 0
// or 1). Written out once per table, a row's decisions are a slice of it.
struct FlickerRuns {
  uint8_t table[NoiseTableSize] = {};  // the NoiseTable it was made from
  bool made = false;
  std::vector<uint16_t> blur;      // per pixel: 0xFFFF blurred, 0 copied
  std::vector<uint16_t> position;  // the table position that pixel belongs to
  std::vector<uint32_t> start;     // first pixel of each table position

  void Update() {
    if (made && std::memcmp(table, NoiseTable, sizeof table) == 0) return;
    std::memcpy(table, NoiseTable, sizeof table);
    blur.clear();
    position.clear();
    start.assign(NoiseTableSize + 1, 0);
    for (int32_t q = 0; q < NoiseTableSize; ++q) {
      start[q] = static_cast<uint32_t>(blur.size());
      for (int32_t k = 1; k < table[q]; ++k) {
        blur.push_back(0xFFFF);
        position.push_back(static_cast<uint16_t>(q));
      }
      blur.push_back(0);
      position.push_back(static_cast<uint16_t>(q));
    }
    start[NoiseTableSize] = static_cast<uint32_t>(blur.size());
    made = true;
  }
  // Where a flame with position q and run counter c stands: its next pixel.
  uint32_t At(int32_t q, int32_t c) const {
    const uint32_t first = start[q], last = start[q + 1] - 1;
    return std::min<uint32_t>(first + static_cast<uint32_t>(std::max(c, 0)), last);
  }
};
FlickerRuns Flicker;

// One flame's flicker for n pixels into `out`, advancing its position and counter.
void TakeFlicker(int32_t& q, int32_t& c, uint16_t* out, int32_t n) {
  if (n <= 0) return;
  const uint32_t size = static_cast<uint32_t>(Flicker.blur.size());
  uint32_t at = Flicker.At(NoiseAt(q), c);
  for (int32_t done = 0; done < n;) {
    const uint32_t take = std::min<uint32_t>(static_cast<uint32_t>(n - done), size - at);
    std::memcpy(out + done, Flicker.blur.data() + at, take * sizeof(uint16_t));
    done += static_cast<int32_t>(take);
    at += take;
    if (at == size) at = Flicker.start[std::rand() % 1000];
  }
  q = Flicker.position[at];
  c = static_cast<int32_t>(at - Flicker.start[q]);
}

// Each channel of an average lowered by one where its flag is 1 and it is not 0.
struct Cooling {
  uint16_t red = 0, green = 0, blue = 0;  // 0 or 1
};
// `step` is the channel's one (in place) or 0.
inline uint16_t Cool(uint16_t v, uint16_t step) {
  return static_cast<uint16_t>(v - (step & static_cast<uint16_t>(0 - (v != 0))));
}

// The packed average of four pixels, cooled. Green and blue are summed where
// they sit (four 5-bit fields fit below bit 16 there); red is shifted down first.
template <class F>
inline uint16_t Average(uint16_t a, uint16_t b, uint16_t c, uint16_t d, Cooling k) {
  using namespace effects;
  static_assert(F::Blue5 == 0 && F::Green5 >= 2 && F::Green5 + 7 <= 16);
  a = Valid<F>(a);
  b = Valid<F>(b);
  c = Valid<F>(c);
  d = Valid<F>(d);
  constexpr uint16_t GreenField = 31 << F::Green5;
  const uint16_t r = static_cast<uint16_t>((Red5<F>(a) + Red5<F>(b) + Red5<F>(c) + Red5<F>(d)) >> 2);
  const uint16_t g = static_cast<uint16_t>(
      (((a & GreenField) + (b & GreenField) + (c & GreenField) + (d & GreenField)) >> 2) & GreenField);
  const uint16_t bl = static_cast<uint16_t>(((a & 31) + (b & 31) + (c & 31) + (d & 31)) >> 2);
  const uint16_t greenStep = static_cast<uint16_t>(k.green << F::Green5);
  return static_cast<uint16_t>((Cool(r, k.red) << F::Red5) | Cool(g, greenStep) | Cool(bl, k.blue));
}

// One flame row: top is row y + j from column x, mid the row below, low the one below that.
template <class F>
OM_ROW_KERNEL void FlameRow(uint16_t* __restrict top, const uint16_t* __restrict mid, const uint16_t* __restrict low,
              const uint16_t* __restrict blur, int32_t n, Cooling k) {
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t avg = Average<F>(mid[i], mid[i + 2], top[i + 1], low[i + 1], k);
    top[i + 1] = static_cast<uint16_t>((avg & blur[i]) | (mid[i + 1] & ~blur[i]));
  }
}

int32_t RunFlame(int32_t& q, int32_t& c, Cooling k, int32_t x, int32_t y, int32_t w, int32_t h) {
  return effects::RunScreenFilter([&](auto format, const LockedPixels& px) {
    using F = decltype(format);
    // The flame reads the row below its rectangle too: that row must be on the buffer.
    ScreenArea a{x, y, w, h};
    if (!effects::ClipToSurface(a, px.width, px.height - 1) || a.w < 3 || a.h < 3) return;
    Flicker.Update();
    std::vector<uint16_t> blur(static_cast<size_t>(a.w));
    for (int32_t j = 1; j <= a.h - 2; ++j) {
      TakeFlicker(q, c, blur.data(), a.w - 2);
      FlameRow<F>(px.At(a.x, a.y + j), px.At(a.x, a.y + j + 1), px.At(a.x, a.y + j + 2), blur.data(), a.w - 2, k);
    }
  });
}

// The blur works in place: the left and upper neighbours already hold their
// new values, so each row is a running sum across. The three neighbours that
// do not depend on the running value are summed first, as a vector loop.
template <class F>
OM_ROW_KERNEL void BlurSums(const uint16_t* __restrict row, const uint16_t* __restrict up,
                            const uint16_t* __restrict down, int32_t n, uint16_t* __restrict sr,
                            uint16_t* __restrict sg, uint16_t* __restrict sb) {
  using namespace effects;
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t a = row[i + 2], b = up[i + 1], c = down[i + 1];
    sr[i] = static_cast<uint16_t>(Red5<F>(a) + Red5<F>(b) + Red5<F>(c));
    sg[i] = static_cast<uint16_t>(Green5<F>(a) + Green5<F>(b) + Green5<F>(c));
    sb[i] = static_cast<uint16_t>(Blue5<F>(a) + Blue5<F>(b) + Blue5<F>(c));
  }
}

template <class F, bool Cooled>
void BlurRow(uint16_t* __restrict row, const uint16_t* __restrict up, const uint16_t* __restrict down, int32_t n,
             uint16_t* __restrict sums, Cooling k) {
  using namespace effects;
  uint16_t* sr = sums;
  uint16_t* sg = sums + n;
  uint16_t* sb = sums + 2 * n;
  BlurSums<F>(row, up, down, n, sr, sg, sb);
  // Lowering a flagged channel v to max(v - 1, 0) after the shift is max(sum - 4, 0)
  // before it, so the running value stays one add, one max and one shift per channel.
  const int32_t dr = Cooled ? 4 * k.red : 0, dg = Cooled ? 4 * k.green : 0, db = Cooled ? 4 * k.blue : 0;
  uint32_t r = Red5<F>(row[0]), g = Green5<F>(row[0]), b = Blue5<F>(row[0]);
  for (int32_t i = 0; i < n; ++i) {
    if constexpr (Cooled) {
      r = static_cast<uint32_t>(std::max<int32_t>(static_cast<int32_t>(r + sr[i]) - dr, 0)) >> 2;
      g = static_cast<uint32_t>(std::max<int32_t>(static_cast<int32_t>(g + sg[i]) - dg, 0)) >> 2;
      b = static_cast<uint32_t>(std::max<int32_t>(static_cast<int32_t>(b + sb[i]) - db, 0)) >> 2;
    } else {
      r = (r + sr[i]) >> 2;
      g = (g + sg[i]) >> 2;
      b = (b + sb[i]) >> 2;
    }
    row[i + 1] = static_cast<uint16_t>((r << F::Red5) | (g << F::Green5) | (b << F::Blue5));
  }
}

// The uncooled running value in blocks of four pixels. Nested floors fold:
// floor((floor((v + s0) / 4) + s1) / 4) = floor((v + s0 + 4 s1) / 16), so within
// a block every pixel is (v + U) >> 2(m + 1) from the block's starting value v,
// with U = s0 + 4 s1 + … + 4^m sm. U and the pixels are vector loops; only one
// add and shift per block and channel stays in the running chain.
constexpr int32_t Chunk = 16;  // pixels per pass of the vector loops, four blocks
struct BlurBlocks {
  // Per channel: sums (3 zero words in front), block sums U, the block's start value repeated.
  std::vector<uint16_t> s[3], u[3], start[3];
  explicit BlurBlocks(int32_t n) {
    const size_t size = static_cast<size_t>((n + Chunk - 1) / Chunk * Chunk);
    for (int32_t c = 0; c < 3; ++c) {
      s[c].assign(size + 4, 0);
      u[c].assign(size, 0);
      start[c].assign(size, 0);
    }
  }
};

// Weight of s[p - k] in U at block position m: 4^(m - k), or 0 before the block.
constexpr uint16_t BlockWeight(int32_t q, int32_t k) {
  const int32_t m = q % 4;
  return k <= m ? static_cast<uint16_t>(1u << (2 * (m - k))) : 0;
}
constexpr auto Weights = [] {
  std::array<std::array<uint16_t, Chunk>, 4> w{};
  for (int32_t k = 0; k < 4; ++k)
    for (int32_t q = 0; q < Chunk; ++q) w[k][q] = BlockWeight(q, k);
  return w;
}();
// (x × 2^(14 - 2m)) >> 16 is x >> 2(m + 1) for x below 2^13: a per-lane shift as a multiply.
constexpr auto Shifts = [] {
  std::array<uint16_t, Chunk> m{};
  for (int32_t q = 0; q < Chunk; ++q) m[q] = static_cast<uint16_t>(1u << (14 - 2 * (q % 4)));
  return m;
}();

OM_ROW_KERNEL void BlockSums(const uint16_t* __restrict s, uint16_t* __restrict u, int32_t size) {
  for (int32_t b = 0; b < size; b += Chunk)
    for (int32_t q = 0; q < Chunk; ++q)
      u[b + q] = static_cast<uint16_t>(Weights[0][q] * s[b + q] + Weights[1][q] * s[b + q - 1] +
                                       Weights[2][q] * s[b + q - 2] + Weights[3][q] * s[b + q - 3]);
}

template <class F>
OM_ROW_KERNEL void BlockPixels(uint16_t* __restrict out, const uint16_t* __restrict const* u,
                               const uint16_t* __restrict const* start, int32_t chunks) {
  const uint16_t *ur = u[0], *ug = u[1], *ub = u[2], *vr = start[0], *vg = start[1], *vb = start[2];
  for (int32_t b = 0; b < chunks * Chunk; b += Chunk)
    for (int32_t q = 0; q < Chunk; ++q) {
      const int32_t p = b + q;
      const uint16_t r = static_cast<uint16_t>((uint32_t{static_cast<uint16_t>(vr[p] + ur[p])} * Shifts[q]) >> 16);
      const uint16_t g = static_cast<uint16_t>((uint32_t{static_cast<uint16_t>(vg[p] + ug[p])} * Shifts[q]) >> 16);
      const uint16_t bl = static_cast<uint16_t>((uint32_t{static_cast<uint16_t>(vb[p] + ub[p])} * Shifts[q]) >> 16);
      out[p] = static_cast<uint16_t>((r << F::Red5) | (g << F::Green5) | (bl << F::Blue5));
    }
}

template <class F>
void BlurRowBlocks(uint16_t* __restrict row, const uint16_t* __restrict up, const uint16_t* __restrict down,
                   int32_t n, BlurBlocks& k) {
  using namespace effects;
  uint16_t* s[3] = {k.s[0].data() + 3, k.s[1].data() + 3, k.s[2].data() + 3};
  BlurSums<F>(row, up, down, n, s[0], s[1], s[2]);
  const int32_t size = static_cast<int32_t>(k.u[0].size());
  for (int32_t c = 0; c < 3; ++c) BlockSums(s[c], k.u[c].data(), size);
  // The running chain: each block's start, written for each of its four pixels at once.
  uint32_t vr = Red5<F>(row[0]), vg = Green5<F>(row[0]), vb = Blue5<F>(row[0]);
  const uint16_t *ur = k.u[0].data(), *ug = k.u[1].data(), *ub = k.u[2].data();
  uint16_t *sr = k.start[0].data(), *sg = k.start[1].data(), *sb = k.start[2].data();
  constexpr uint64_t Four = 0x0001000100010001ull;
  for (int32_t b = 0; b < n; b += 4) {
    const uint64_t r4 = vr * Four, g4 = vg * Four, b4 = vb * Four;
    std::memcpy(sr + b, &r4, sizeof r4);
    std::memcpy(sg + b, &g4, sizeof g4);
    std::memcpy(sb + b, &b4, sizeof b4);
    vr = (vr + ur[b + 3]) >> 8;
    vg = (vg + ug[b + 3]) >> 8;
    vb = (vb + ub[b + 3]) >> 8;
  }
  const uint16_t* u[3] = {k.u[0].data(), k.u[1].data(), k.u[2].data()};
  const uint16_t* st[3] = {k.start[0].data(), k.start[1].data(), k.start[2].data()};
  const int32_t chunks = n / Chunk;
  BlockPixels<F>(row + 1, u, st, chunks);
  for (int32_t p = chunks * Chunk; p < n; ++p) {
    const int32_t shift = 2 * (p % 4 + 1);
    const uint32_t r = static_cast<uint32_t>(st[0][p] + u[0][p]) >> shift;
    const uint32_t g = static_cast<uint32_t>(st[1][p] + u[1][p]) >> shift;
    const uint32_t bl = static_cast<uint32_t>(st[2][p] + u[2][p]) >> shift;
    row[p + 1] = static_cast<uint16_t>((r << F::Red5) | (g << F::Green5) | (bl << F::Blue5));
  }
}

int32_t RunBlur(Cooling k, int32_t x, int32_t y, int32_t w, int32_t h) {
  return effects::RunScreenFilter([&](auto format, const LockedPixels& px) {
    using F = decltype(format);
    ScreenArea a{x, y, w, h};
    if (!effects::ClipToSurface(a, px.width, px.height) || a.w < 3 || a.h < 3) return;
    const int32_t n = a.w - 2;
    const bool cooled = k.red || k.green || k.blue;
    std::vector<uint16_t> sums(cooled ? 3 * static_cast<size_t>(a.w) : 0);
    std::optional<BlurBlocks> blocks;
    if (!cooled) blocks.emplace(n);
    for (int32_t j = 1; j <= a.h - 2; ++j) {
      uint16_t* row = px.At(a.x, a.y + j);
      const uint16_t* up = px.At(a.x, a.y + j - 1);
      const uint16_t* down = px.At(a.x, a.y + j + 1);
      if (cooled) BlurRow<F, true>(row, up, down, n, sums.data(), k);
      else BlurRowBlocks<F>(row, up, down, n, *blocks);
    }
  });
}

// Noise added to channels: v = value << shift in 16 bits; a channel sum of 32
// or more is 31, so v above 31 acts as 31.
template <class F>
OM_ROW_KERNEL void GrainRow(uint16_t* __restrict row, const uint8_t* __restrict noise, int32_t n, int32_t shift, Cooling use) {
  using namespace effects;
  const uint16_t mr = use.red ? 0xFFFF : 0, mg = use.green ? 0xFFFF : 0, mb = use.blue ? 0xFFFF : 0;
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t v = std::min<uint16_t>(static_cast<uint16_t>(noise[i] << shift), 31);
    const uint16_t p = row[i];
    const uint16_t r = std::min<uint16_t>(static_cast<uint16_t>(Red5<F>(p) + (v & mr)), 31);
    const uint16_t g = std::min<uint16_t>(static_cast<uint16_t>(Green5<F>(p) + (v & mg)), 31);
    const uint16_t b = std::min<uint16_t>(static_cast<uint16_t>(Blue5<F>(p) + (v & mb)), 31);
    row[i] = Pack5<F>(r, g, b);
  }
}

int32_t RunGrain(int32_t& q, Cooling use, int32_t shift, int32_t x, int32_t y, int32_t w, int32_t h) {
  // A 16-bit shift of more than 15 leaves nothing; a negative one counts as none.
  shift = std::clamp(shift, 0, 16);
  return effects::RunScreenFilter([&](auto format, const LockedPixels& px) {
    using F = decltype(format);
    ScreenArea a{x, y, w, h};
    if (!effects::ClipToSurface(a, px.width, px.height)) return;
    q = NoiseAt(q);
    for (int32_t j = 0; j < a.h; ++j) {
      uint16_t* row = px.At(a.x, a.y + j);
      for (int32_t done = 0; done < a.w;) {
        const int32_t take = std::min(a.w - done, NoiseTableSize - q);
        GrainRow<F>(row + done, NoiseTable + q, take, shift, use);
        done += take;
        q += take;
        if (q == NoiseTableSize) q = std::rand() % 1000;
      }
    }
  });
}

// Zooms: each pixel of the region becomes a Scale × Scale block of the work
// object (dotted: only its top-left Dot × Dot), which is then drawn at (x, y).
template <int32_t Scale, int32_t Dot>
int32_t RunZoom(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dotted) {
  if (effects::BackBufferFormat() == effects::ScreenFormat::Other) return 1;
  int64_t i0 = 0, j0 = 0, i1 = 0, j1 = 0;
  {
    effects::EffectLocks locks(0);
    if (!locks.Locked()) return 0;
    const LockedPixels& work = locks.Source();
    const LockedPixels& back = locks.Dest();
    // Region pixels on the back buffer whose blocks fit the work object.
    i0 = std::max<int64_t>(0, -int64_t{x});
    j0 = std::max<int64_t>(0, -int64_t{y});
    i1 = std::min({int64_t{w}, int64_t{back.width} - x, int64_t{work.width} / Scale});
    j1 = std::min({int64_t{h}, int64_t{back.height} - y, int64_t{work.height} / Scale});
    if (i1 <= i0 || j1 <= j0) return 1;
    const int32_t side = dotted ? Dot : Scale;
    for (int64_t j = j0; j < j1; ++j) {
      const uint16_t* from = back.At(static_cast<int32_t>(x + i0), static_cast<int32_t>(y + j));
      for (int32_t dy = 0; dy < side; ++dy) {
        uint16_t* to = work.At(static_cast<int32_t>(Scale * i0), static_cast<int32_t>(Scale * j + dy));
        const int64_t n = i1 - i0;
        for (int64_t i = 0; i < n; ++i)
          for (int32_t dx = 0; dx < side; ++dx) to[Scale * i + dx] = from[i];
      }
    }
  }
  omDraw::DrawOpaque(static_cast<int32_t>(x + Scale * i0), static_cast<int32_t>(y + Scale * j0), 0,
                     static_cast<int32_t>(Scale * i0), static_cast<int32_t>(Scale * j0),
                     static_cast<int32_t>(Scale * i1), static_cast<int32_t>(Scale * j1));
  return 1;
}

// A pixel at offsets (m, dy) is inside the mosaic's disc when
// trunc(sqrt(m² + dy²)) < radius. For a radius below 2^26 that is exactly
// m² + dy² < radius² (sqrt is correctly rounded and every value involved is a
// whole number below 2^53; a test compares the two), so a row's part of the
// disc is one run of columns: |m| <= the reach returned, -1 when none.
constexpr int64_t ExactRadius = int64_t{1} << 26;
int64_t DiscReach(int32_t radius, int64_t dy) {
  if (radius <= 0) return -1;
  const int64_t room = int64_t{radius} * radius - dy * dy;  // m² < room
  if (room <= 0) return -1;
  int64_t m = static_cast<int64_t>(std::sqrt(static_cast<double>(room - 1)));
  while (m * m > room - 1) --m;
  while ((m + 1) * (m + 1) <= room - 1) ++m;
  return m;
}

Cooling Flags(int32_t red, int32_t green, int32_t blue) {
  return {static_cast<uint16_t>(red != 0), static_cast<uint16_t>(green != 0), static_cast<uint16_t>(blue != 0)};
}

}  // namespace

namespace omDraw {

int32_t Flame(int32_t x, int32_t y, int32_t w, int32_t h) {
  return RunFlame(FilterState.flameNoise, FilterState.flameRun, {}, x, y, w, h);
}

int32_t FlameCool(int32_t red, int32_t green, int32_t blue, int32_t x, int32_t y, int32_t w, int32_t h) {
  return RunFlame(FilterState.flameCoolNoise, FilterState.flameCoolRun, Flags(red, green, blue), x, y, w, h);
}

int32_t Blur(int32_t x, int32_t y, int32_t w, int32_t h) { return RunBlur({}, x, y, w, h); }

int32_t BlurFade(int32_t red, int32_t green, int32_t blue, int32_t x, int32_t y, int32_t w, int32_t h) {
  return RunBlur(Flags(red, green, blue), x, y, w, h);
}

int32_t Zoom2(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dotted) { return RunZoom<2, 1>(x, y, w, h, dotted); }

int32_t Zoom4(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dotted) { return RunZoom<4, 2>(x, y, w, h, dotted); }

int32_t CircleMosaic(int32_t cx, int32_t cy, int32_t radius, int32_t block) {
  if (block < 1) return 1;  // no block size
  return effects::RunScreenFilter([&](auto, const LockedPixels& px) {
    const int64_t sw = px.width, sh = px.height;
    int64_t x0 = -int64_t{radius}, x1 = radius, y0 = -int64_t{radius}, y1 = radius;
    if (cx + x0 < 0) x0 = -int64_t{cx};
    if (cy + y0 < 0) y0 = -int64_t{cy};
    if (cx + x1 >= sw) x1 = sw - cx;
    if (cy + y1 >= sh) y1 = sh - cy;
    for (int64_t dy = y0; dy < y1; dy += block)
      for (int64_t dx = x0; dx < x1; dx += block) {
        const uint16_t colour = *px.At(static_cast<int32_t>(cx + dx), static_cast<int32_t>(cy + dy));
        const int64_t bw = cx + dx + block >= sw ? sw - cx - dx : block;
        const int64_t bh = cy + dy + block >= sh ? sh - cy - dy : block;
        for (int64_t k = 0; k < bh; ++k) {
          uint16_t* row = px.At(0, static_cast<int32_t>(cy + dy + k)) + cx;
          if (radius < ExactRadius) {
            // The disc's columns on this row, then the block's part of them.
            const int64_t reach = DiscReach(radius, dy + k);
            const int64_t from = std::max(dx, -reach), to = std::min(dx + bw - 1, reach);
            for (int64_t m = from; m <= to; ++m) row[m] = colour;
            continue;
          }
          // Offsets this far apart are squared in double, where they cannot overflow.
          const double yy = static_cast<double>(dy + k) * static_cast<double>(dy + k);
          for (int64_t m = dx; m < dx + bw; ++m) {
            const double d = std::trunc(std::sqrt(static_cast<double>(m) * static_cast<double>(m) + yy));
            row[m] = d < radius ? colour : row[m];
          }
        }
      }
  });
}

int32_t Grain(int32_t shift, int32_t x, int32_t y, int32_t w, int32_t h) {
  return RunGrain(FilterState.grainNoise, {1, 1, 1}, shift, x, y, w, h);
}

int32_t GrainChannels(int32_t red, int32_t green, int32_t blue, int32_t shift, int32_t x, int32_t y, int32_t w,
                      int32_t h) {
  return RunGrain(FilterState.grainChannelsNoise, Flags(red, green, blue), shift, x, y, w, h);
}

}  // namespace omDraw
