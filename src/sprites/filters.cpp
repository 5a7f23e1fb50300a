// Back-buffer filters on 16-bit screens: the rising flame blur with flicker,
// the in-place blur, both optionally cooling channels, the 2x and 4x zooms
// through the work object, the disc mosaic and the grain. Each changes a
// rectangle of the back buffer in place, clipped to the back buffer.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "om/display.h"
#include "om/effects.h"
#include "om/sprites.h"
#include "pixels/effect_frame.h"
#include "pixels/screen_frame.h"

FilterStateRecord FilterState;

namespace {

using pixels::LockedPixels;
using pixels::ScreenArea;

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
  using namespace pixels;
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
OM_WIDE_CLONES void FlameRow(uint16_t* __restrict top, const uint16_t* __restrict mid, const uint16_t* __restrict low,
              const uint16_t* __restrict blur, int32_t n, Cooling k) {
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t avg = Average<F>(mid[i], mid[i + 2], top[i + 1], low[i + 1], k);
    top[i + 1] = static_cast<uint16_t>((avg & blur[i]) | (mid[i + 1] & ~blur[i]));
  }
}

int32_t RunFlame(int32_t& q, int32_t& c, Cooling k, int32_t x, int32_t y, int32_t w, int32_t h) {
  return pixels::RunScreenFilter([&](auto format, const LockedPixels& px) {
    using F = decltype(format);
    // The flame reads the row below its rectangle too: that row must be on the buffer.
    ScreenArea a{x, y, w, h};
    if (!pixels::ClipToSurface(a, px.width, px.height - 1) || a.w < 3 || a.h < 3) return;
    Flicker.Update();
    std::vector<uint16_t> blur(static_cast<size_t>(a.w));
    for (int32_t j = 1; j <= a.h - 2; ++j) {
      TakeFlicker(q, c, blur.data(), a.w - 2);
      FlameRow<F>(px.At(a.x, a.y + j), px.At(a.x, a.y + j + 1), px.At(a.x, a.y + j + 2), blur.data(), a.w - 2, k);
    }
  });
}

// The blur works in place: the left and upper neighbours already hold their
// new values, so each row is a running value across: per channel
// v := max(v + s - d, 0) >> 2, with s the sum of the right, upper and lower
// neighbours and d 4 for a cooled channel, else 0 (lowering v >> 2 by one
// unless it is 0 is max(v - 4, 0) >> 2). Such steps fold: after m + 1 steps
// from a block's start x the value is max(x + S, C) >> 2(m + 1), with
// S = Σ 4^t (s_t - d) and C = max(C' + 4^m (s_m - d), 0) (C = 0 at the first
// step), so S, C and the pixels are vector loops over blocks of four and
// only one add, max and shift per block and channel stays in the chain.
// Every value stays within ±2^13, so 16-bit lanes hold them.
template <class F>
OM_WIDE_CLONES void BlurSums(const uint16_t* __restrict row, const uint16_t* __restrict up,
                            const uint16_t* __restrict down, int32_t n, int16_t* __restrict sr,
                            int16_t* __restrict sg, int16_t* __restrict sb, Cooling k) {
  using namespace pixels;
  const int16_t dr = static_cast<int16_t>(4 * k.red), dg = static_cast<int16_t>(4 * k.green),
                db = static_cast<int16_t>(4 * k.blue);
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t a = row[i + 2], b = up[i + 1], c = down[i + 1];
    sr[i] = static_cast<int16_t>(Red5<F>(a) + Red5<F>(b) + Red5<F>(c) - dr);
    sg[i] = static_cast<int16_t>(Green5<F>(a) + Green5<F>(b) + Green5<F>(c) - dg);
    sb[i] = static_cast<int16_t>(Blue5<F>(a) + Blue5<F>(b) + Blue5<F>(c) - db);
  }
}

constexpr int32_t Chunk = 16;  // pixels per pass of the block loops: four blocks

// Per channel: the step sums (3 zero words in front), S, C and each block's start repeated.
struct BlurBlocks {
  std::vector<int16_t> s[3], sum[3], floor[3], start[3];
  explicit BlurBlocks(int32_t n) {
    const size_t size = static_cast<size_t>((n + Chunk - 1) / Chunk * Chunk);
    for (int32_t c = 0; c < 3; ++c) {
      s[c].assign(size + 4, 0);
      sum[c].assign(size, 0);
      floor[c].assign(size, 0);
      start[c].assign(size, 0);
    }
  }
};

// Lane q of a chunk is step m = q mod 4 of its block. S takes s[p - k] with
// weight 4^(m - k) for k <= m; C's candidates end at the lane's own step and
// start at steps m, m - 1, m - 2 (from step 1 on), each weight 0 where absent.
struct BlockWeights {
  int16_t sum[4][Chunk];
  int16_t floor[3][Chunk];
  uint16_t shift[Chunk];  // (x × 2^(14 - 2m)) >> 16 is x >> 2(m + 1) for 0 <= x < 2^13
};
constexpr BlockWeights Weights = [] {
  BlockWeights w{};
  for (int32_t q = 0; q < Chunk; ++q) {
    const int32_t m = q % 4;
    for (int32_t k = 0; k < 4; ++k) w.sum[k][q] = static_cast<int16_t>(k <= m ? 1 << (2 * (m - k)) : 0);
    for (int32_t k = 0; k < 3; ++k) w.floor[k][q] = static_cast<int16_t>(m - k >= 1 ? 1 << (2 * (m - k)) : 0);
    w.shift[q] = static_cast<uint16_t>(1u << (14 - 2 * m));
  }
  return w;
}();

// Without cooling every step sum is at least 0, x + S >= C always, and C is left out.
template <bool Cooled>
OM_WIDE_CLONES void BlockSums(const int16_t* __restrict s, int16_t* __restrict sum, int16_t* __restrict floor,
                             int32_t size) {
  for (int32_t b = 0; b < size; b += Chunk)
    for (int32_t q = 0; q < Chunk; ++q) {
      const int32_t p = b + q;
      sum[p] = static_cast<int16_t>(Weights.sum[0][q] * s[p] + Weights.sum[1][q] * s[p - 1] +
                                    Weights.sum[2][q] * s[p - 2] + Weights.sum[3][q] * s[p - 3]);
      if constexpr (!Cooled) continue;
      const int16_t a1 = static_cast<int16_t>(Weights.floor[0][q] * s[p]);
      const int16_t a2 = static_cast<int16_t>(a1 + Weights.floor[1][q] * s[p - 1]);
      const int16_t a3 = static_cast<int16_t>(a2 + Weights.floor[2][q] * s[p - 2]);
      floor[p] = std::max<int16_t>(std::max<int16_t>(a1, a2), std::max<int16_t>(a3, 0));
    }
}

template <class F, bool Cooled>
OM_WIDE_CLONES void BlockPixels(uint16_t* __restrict out, const int16_t* const* sum, const int16_t* const* floor,
                               const int16_t* const* start, int32_t chunks) {
  const int16_t *sr = sum[0], *sg = sum[1], *sb = sum[2];
  const int16_t *fr = floor[0], *fg = floor[1], *fb = floor[2];
  const int16_t *vr = start[0], *vg = start[1], *vb = start[2];
  const auto step = [](int16_t v, int16_t s, int16_t f, uint16_t shift) {
    const int16_t sum = static_cast<int16_t>(v + s);
    const uint16_t x = static_cast<uint16_t>(Cooled ? std::max<int16_t>(sum, f) : sum);
    return static_cast<uint16_t>((uint32_t{x} * shift) >> 16);
  };
  for (int32_t b = 0; b < chunks * Chunk; b += Chunk)
    for (int32_t q = 0; q < Chunk; ++q) {
      const int32_t p = b + q;
      const uint16_t r = step(vr[p], sr[p], fr[p], Weights.shift[q]);
      const uint16_t g = step(vg[p], sg[p], fg[p], Weights.shift[q]);
      const uint16_t bl = step(vb[p], sb[p], fb[p], Weights.shift[q]);
      out[p] = static_cast<uint16_t>((r << F::Red5) | (g << F::Green5) | (bl << F::Blue5));
    }
}

template <class F, bool Cooled>
void BlurRow(uint16_t* __restrict row, const uint16_t* __restrict up, const uint16_t* __restrict down, int32_t n,
             Cooling cool, BlurBlocks& k) {
  using namespace pixels;
  int16_t* s[3] = {k.s[0].data() + 3, k.s[1].data() + 3, k.s[2].data() + 3};
  BlurSums<F>(row, up, down, n, s[0], s[1], s[2], cool);
  const int32_t size = static_cast<int32_t>(k.sum[0].size());
  for (int32_t c = 0; c < 3; ++c) BlockSums<Cooled>(s[c], k.sum[c].data(), k.floor[c].data(), size);
  // The chain: each block's start, written for each of its four pixels at once.
  int32_t v[3] = {Red5<F>(row[0]), Green5<F>(row[0]), Blue5<F>(row[0])};
  constexpr uint64_t Four = 0x0001000100010001ull;
  for (int32_t b = 0; b < n; b += 4)
    for (int32_t c = 0; c < 3; ++c) {
      const uint64_t four = static_cast<uint64_t>(v[c]) * Four;
      std::memcpy(k.start[c].data() + b, &four, sizeof four);
      const int32_t x = v[c] + k.sum[c][b + 3];
      v[c] = (Cooled ? std::max<int32_t>(x, k.floor[c][b + 3]) : x) >> 8;
    }
  const int16_t* sum[3] = {k.sum[0].data(), k.sum[1].data(), k.sum[2].data()};
  const int16_t* floor[3] = {k.floor[0].data(), k.floor[1].data(), k.floor[2].data()};
  const int16_t* start[3] = {k.start[0].data(), k.start[1].data(), k.start[2].data()};
  const int32_t chunks = n / Chunk;
  BlockPixels<F, Cooled>(row + 1, sum, floor, start, chunks);
  for (int32_t p = chunks * Chunk; p < n; ++p) {
    const int32_t shift = 2 * (p % 4 + 1);
    uint32_t ch[3];
    for (int32_t c = 0; c < 3; ++c)
      ch[c] = static_cast<uint32_t>(std::max<int32_t>(start[c][p] + sum[c][p], floor[c][p])) >> shift;
    row[p + 1] = static_cast<uint16_t>((ch[0] << F::Red5) | (ch[1] << F::Green5) | (ch[2] << F::Blue5));
  }
}

// Several rows at once: pixel (i, j) reads its left and upper neighbours new
// and its right and lower ones old, so row j may run one column behind row
// j - 1. Sixteen rows sit in the lanes of a vector, lane k at column t - k in
// step t: lane 0 is the finished row above, lanes 1 .. 14 the rows blurred,
// lane 15 the old row below. The left neighbour is the lane's own previous
// value, the upper one the lane above's, the right and lower ones come from
// the next step's pixels. A skewed transpose turns rows into steps and back.
constexpr int32_t Lanes = 16;
constexpr int32_t GroupRows = Lanes - 2;
using Lane16 = int16_t __attribute__((vector_size(2 * Lanes)));

// One butterfly of the transpose: swaps bit `Bit` of the row with that of the lane.
template <int32_t Bit, size_t... C>
[[gnu::always_inline]] inline void Swap(Lane16& a, Lane16& b, std::index_sequence<C...>) {
  const Lane16 na = __builtin_shufflevector(a, b, ((C & Bit) ? Lanes + (C ^ Bit) : C)...);
  const Lane16 nb = __builtin_shufflevector(a, b, ((C & Bit) ? Lanes + C : (C ^ Bit))...);
  a = na;
  b = nb;
}
template <int32_t Bit>
[[gnu::always_inline]] inline void Stage(Lane16* m) {
  for (int32_t r = 0; r < Lanes; ++r)
    if ((r & Bit) == 0) Swap<Bit>(m[r], m[r | Bit], std::make_index_sequence<Lanes>{});
}
[[gnu::always_inline]] inline void Transpose(Lane16* m) {
  Stage<1>(m);
  Stage<2>(m);
  Stage<4>(m);
  Stage<8>(m);
}

struct BlurGroupScratch {
  int32_t steps = 0, stride = 0;   // steps rounded up to whole blocks; scratch row length
  std::vector<uint16_t> rows;      // the group's rows, padded: column c at Pad + c
  std::vector<int16_t> in, out;    // per step: the lanes' old pixels, their new ones
  static constexpr int32_t Pad = Lanes;
  explicit BlurGroupScratch(int32_t n) {
    steps = (n + 2 + Lanes + Lanes - 1) / Lanes * Lanes;
    stride = Pad + steps + Lanes;
    rows.assign(static_cast<size_t>(stride) * Lanes, 0);
    in.assign(static_cast<size_t>(steps) * Lanes, 0);
    out.assign(static_cast<size_t>(steps) * Lanes, 0);
  }
};

template <class F>
[[gnu::always_inline]] inline void ValidLanes(Lane16& p) {
  if constexpr (F::Used != 0xFFFF) p &= static_cast<Lane16>((p & static_cast<int16_t>(~F::Used)) == 0);
}

// rows[k] is region row (group top - 1 + k) at column 0; n interior columns.
template <class F, bool Cooled>
OM_WIDE_CLONES void BlurGroup(uint16_t* const* rows, int32_t n, Cooling cool, BlurGroupScratch& g) {
  constexpr int32_t Pad = BlurGroupScratch::Pad;
  const int32_t stride = g.stride, steps = g.steps;
  uint16_t* scratch = g.rows.data();
  int16_t *in = g.in.data(), *out = g.out.data();
  const auto load = [](const int16_t* p, Lane16& v) { std::memcpy(&v, p, sizeof v); };
  for (int32_t k = 0; k < Lanes; ++k) std::memcpy(scratch + k * stride + Pad, rows[k], (n + 2) * sizeof(uint16_t));
  // Row k from column t0 - k: after the transpose, step t0 + s in vector s.
  Lane16 m[Lanes];
  for (int32_t t0 = 0; t0 < steps; t0 += Lanes) {
    for (int32_t k = 0; k < Lanes; ++k) std::memcpy(&m[k], scratch + k * stride + Pad + t0 - k, sizeof(Lane16));
    Transpose(m);
    for (int32_t s = 0; s < Lanes; ++s) {
      ValidLanes<F>(m[s]);
      std::memcpy(in + (t0 + s) * Lanes, &m[s], sizeof(Lane16));
    }
  }
  Lane16 lane;
  for (int32_t k = 0; k < Lanes; ++k) lane[k] = static_cast<int16_t>(k);
  const int16_t dr = static_cast<int16_t>(4 * cool.red), dg = static_cast<int16_t>(4 * cool.green),
                db = static_cast<int16_t>(4 * cool.blue);
  const auto split = [](const Lane16& p, Lane16& r, Lane16& gr, Lane16& b) {
    using U16 = uint16_t __attribute__((vector_size(2 * Lanes)));
    const U16 q = __builtin_convertvector(p, U16);
    r = __builtin_convertvector((q >> F::Red5) & 31, Lane16);
    gr = __builtin_convertvector((q >> F::Green5) & 31, Lane16);
    b = __builtin_convertvector((q >> F::Blue5) & 31, Lane16);
  };
  const auto step = [](Lane16& sum, int16_t d) {
    if constexpr (Cooled) {
      sum -= d;
      const Lane16 zero{};
      sum = sum > zero ? sum : zero;
    }
    sum >>= 2;
  };
  // A channel's left + upper neighbours (the lanes' values of the step before)
  // + right + lower ones (the next step's old pixels).
  const auto sum = [](const Lane16& v, const Lane16& next, Lane16& out) {
    out = v + __builtin_shufflevector(v, v, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14) + next +
          __builtin_shufflevector(next, next, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 15);
  };
  Lane16 vr{}, vg{}, vb{}, xr, xg, xb;
  Lane16 x;
  load(in, x);
  split(x, xr, xg, xb);
  for (int32_t t = 0; t + 1 < steps; ++t) {
    Lane16 nr, ng, nb;
    load(in + (t + 1) * Lanes, x);
    split(x, nr, ng, nb);
    Lane16 r, gr, b;
    sum(vr, nr, r);
    sum(vg, ng, gr);
    sum(vb, nb, b);
    step(r, dr);
    step(gr, dg);
    step(b, db);
    // Lane 0 (the row above) and the lane at its column 0 take the pixels as
    // they are. Lanes before their column 0 and lane 15 hold values no
    // written pixel reads (each stays within 0 .. 31).
    const Lane16 keep = static_cast<Lane16>((lane == 0) | (lane == static_cast<int16_t>(std::min(t, Lanes))));
    vr = keep ? xr : r;
    vg = keep ? xg : gr;
    vb = keep ? xb : b;
    using U16 = uint16_t __attribute__((vector_size(2 * Lanes)));
    x = __builtin_convertvector((__builtin_convertvector(vr, U16) << F::Red5) |
                                           (__builtin_convertvector(vg, U16) << F::Green5) |
                                           (__builtin_convertvector(vb, U16) << F::Blue5),
                                Lane16);
    std::memcpy(out + t * Lanes, &x, sizeof x);
    xr = nr;
    xg = ng;
    xb = nb;
  }
  std::memset(out + (steps - 1) * Lanes, 0, sizeof(Lane16));
  for (int32_t t0 = 0; t0 < steps; t0 += Lanes) {
    for (int32_t s = 0; s < Lanes; ++s) load(out + (t0 + s) * Lanes, m[s]);
    Transpose(m);
    for (int32_t k = 1; k <= GroupRows; ++k) std::memcpy(scratch + k * stride + Pad + t0 - k, &m[k], sizeof(Lane16));
  }
  for (int32_t k = 1; k <= GroupRows; ++k)
    std::memcpy(rows[k] + 1, scratch + k * stride + Pad + 1, static_cast<size_t>(n) * sizeof(uint16_t));
}


int32_t RunBlur(Cooling k, int32_t x, int32_t y, int32_t w, int32_t h) {
  return pixels::RunScreenFilter([&](auto format, const LockedPixels& px) {
    using F = decltype(format);
    ScreenArea a{x, y, w, h};
    if (!pixels::ClipToSurface(a, px.width, px.height) || a.w < 3 || a.h < 3) return;
    const int32_t n = a.w - 2;
    BlurBlocks blocks(n);
    const bool cooled = k.red || k.green || k.blue;
    // Whole groups of rows first, the rest row by row.
    int32_t j = 1;
    if (a.h - 2 >= GroupRows) {
      BlurGroupScratch group(n);
      for (; j + GroupRows - 1 <= a.h - 2; j += GroupRows) {
        uint16_t* rows[Lanes];
        for (int32_t r = 0; r < Lanes; ++r) rows[r] = px.At(a.x, a.y + j - 1 + r);
        if (cooled) BlurGroup<F, true>(rows, n, k, group);
        else BlurGroup<F, false>(rows, n, k, group);
      }
    }
    for (; j <= a.h - 2; ++j) {
      uint16_t* row = px.At(a.x, a.y + j);
      const uint16_t *up = px.At(a.x, a.y + j - 1), *down = px.At(a.x, a.y + j + 1);
      if (cooled) BlurRow<F, true>(row, up, down, n, k, blocks);
      else BlurRow<F, false>(row, up, down, n, k, blocks);
    }
  });
}

// Noise added to channels: v = value << shift in 16 bits; a channel sum of 32
// or more is 31, so v above 31 acts as 31.
template <class F>
OM_WIDE_CLONES void GrainRow(uint16_t* __restrict row, const uint8_t* __restrict noise, int32_t n, int32_t shift, Cooling use) {
  using namespace pixels;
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
  return pixels::RunScreenFilter([&](auto format, const LockedPixels& px) {
    using F = decltype(format);
    ScreenArea a{x, y, w, h};
    if (!pixels::ClipToSurface(a, px.width, px.height)) return;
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

// One region row into the first `Side` rows of its blocks (each Scale wide, `Side` of it written).
template <int32_t Scale, int32_t Side>
OM_WIDE_CLONES void ZoomRow(const uint16_t* __restrict from, uint16_t* __restrict to, std::ptrdiff_t workRow,
                           int64_t n) {
  for (int32_t dy = 0; dy < Side; ++dy, to += workRow)
    for (int64_t i = 0; i < n; ++i)
      for (int32_t dx = 0; dx < Side; ++dx) to[Scale * i + dx] = from[i];
}

// Zooms: each pixel of the region becomes a Scale × Scale block of the work
// object (dotted: only its top-left Dot × Dot), which is then drawn at (x, y).
template <int32_t Scale, int32_t Dot>
int32_t RunZoom(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dotted) {
  if (pixels::BackBufferFormat() == pixels::ScreenFormat::Other) return 1;
  int64_t i0 = 0, j0 = 0, i1 = 0, j1 = 0;
  {
    pixels::EffectLocks locks(0);
    if (!locks.Locked()) return 0;
    const LockedPixels& work = locks.Source();
    const LockedPixels& back = locks.Dest();
    // Region pixels on the back buffer whose blocks fit the work object.
    i0 = std::max<int64_t>(0, -int64_t{x});
    j0 = std::max<int64_t>(0, -int64_t{y});
    i1 = std::min({int64_t{w}, int64_t{back.width} - x, int64_t{work.width} / Scale});
    j1 = std::min({int64_t{h}, int64_t{back.height} - y, int64_t{work.height} / Scale});
    if (i1 <= i0 || j1 <= j0) return 1;
    for (int64_t j = j0; j < j1; ++j) {
      const uint16_t* from = back.At(static_cast<int32_t>(x + i0), static_cast<int32_t>(y + j));
      uint16_t* to = work.At(static_cast<int32_t>(Scale * i0), static_cast<int32_t>(Scale * j));
      if (dotted) ZoomRow<Scale, Dot>(from, to, work.row, i1 - i0);
      else ZoomRow<Scale, Scale>(from, to, work.row, i1 - i0);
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
  return pixels::RunScreenFilter([&](auto, const LockedPixels& px) {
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
