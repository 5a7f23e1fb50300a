// Neighbourhood filters and glow: edge smoothing against the background, the
// box blur, and light rays around every pixel with a little noise.
#include <algorithm>
#include <utility>
#include <vector>

#include "om/effects.h"
#include "pixels/channel_math.h"
#include "pixels/effect_frame.h"

int32_t NoisePosition = 0;

namespace {

using pixels::Format16;
using pixels::Split5;

// One pixel of the edge smoothing. `left` and so on: all ones when that
// neighbour is inside the rectangle and transparent in the source, else 0
// (masks, not bools, so the loop stays in 16-bit lanes); dl and so on: the
// background there.
[[gnu::always_inline]] inline uint16_t SmoothPixel(uint16_t own, uint16_t left, uint16_t dl, uint16_t right, uint16_t dr,
                                                   uint16_t up, uint16_t du, uint16_t down, uint16_t dd,
                                                   const Format16& f) {
  const Split5 c = pixels::SplitPixel(own, f);
  uint16_t r = c.red, g = c.green, b = c.blue, count = 1;
  auto add = [&](uint16_t use, uint16_t d) {
    const Split5 n = pixels::SplitPixel(d, f);
    r = static_cast<uint16_t>(r + (n.red & use));
    g = static_cast<uint16_t>(g + (n.green & use));
    b = static_cast<uint16_t>(b + (n.blue & use));
    count = static_cast<uint16_t>(count + (use & 1));
  };
  add(left, dl);
  add(right, dr);
  add(up, du);
  add(down, dd);
  const uint16_t mixed = pixels::Pack5(pixels::DivideSmall(r, count), pixels::DivideSmall(g, count),
                                        pixels::DivideSmall(b, count), f);
  return count < 2 ? own : mixed;
}

[[gnu::always_inline]] inline uint16_t ShowsThrough(uint16_t source, uint16_t inside) {
  return static_cast<uint16_t>((source == 0 ? 0xFFFF : 0) & inside);
}

// The smoothed values of one row into `out`. Rows above and below that lie
// outside the rectangle are passed as the row itself with their flag off.
template <Format16 f>
OM_WIDE_CLONES void SmoothRow(const uint16_t* __restrict s, const uint16_t* __restrict d,
                                const uint16_t* __restrict su, const uint16_t* __restrict du,
                                const uint16_t* __restrict sd, const uint16_t* __restrict dd, bool hasUp,
                                bool hasDown, int32_t w, uint32_t* __restrict out) {
  const uint16_t upInside = hasUp ? 0xFFFF : 0, downInside = hasDown ? 0xFFFF : 0;
  auto at = [&](int32_t i, bool hasLeft, bool hasRight) {
    const int32_t l = hasLeft ? i - 1 : i, r = hasRight ? i + 1 : i;
    return SmoothPixel(s[i], ShowsThrough(s[l], hasLeft ? 0xFFFF : 0), d[l], ShowsThrough(s[r], hasRight ? 0xFFFF : 0),
                       d[r], ShowsThrough(su[i], upInside), du[i], ShowsThrough(sd[i], downInside), dd[i], f);
  };
  if (w == 1) {
    out[0] = at(0, false, false);
    return;
  }
  out[0] = at(0, false, true);
  // Inlined by force: at -O2 the body is too large for the inliner, and a call leaves the loop scalar.
  pixels::InBlocks(w - 2, [&](int32_t k) __attribute__((always_inline)) {
    const int32_t i = k + 1;
    out[i] = SmoothPixel(s[i], ShowsThrough(s[i - 1], 0xFFFF), d[i - 1], ShowsThrough(s[i + 1], 0xFFFF), d[i + 1],
                         ShowsThrough(su[i], upInside), du[i], ShowsThrough(sd[i], downInside), dd[i], f);
  });
  out[w - 1] = at(w - 1, true, false);
}

// The box blur's column sums of 5-bit components over the window's rows:
// the row `entering` added and, when the window moves down, `leaving` taken away.
template <Format16 f>
OM_WIDE_CLONES void SlideColumns(const uint16_t* __restrict entering, const uint16_t* __restrict leaving, int32_t w,
                                   uint16_t* __restrict red, uint16_t* __restrict green, uint16_t* __restrict blue) {
  if (!leaving) {
    pixels::InBlocks(w, [&](int32_t i) {
      const Split5 c = pixels::SplitPixel(entering[i], f);
      red[i] = static_cast<uint16_t>(red[i] + c.red);
      green[i] = static_cast<uint16_t>(green[i] + c.green);
      blue[i] = static_cast<uint16_t>(blue[i] + c.blue);
    });
    return;
  }
  pixels::InBlocks(w, [&](int32_t i) {
    const Split5 c = pixels::SplitPixel(entering[i], f), o = pixels::SplitPixel(leaving[i], f);
    red[i] = static_cast<uint16_t>(red[i] + c.red - o.red);
    green[i] = static_cast<uint16_t>(green[i] + c.green - o.green);
    blue[i] = static_cast<uint16_t>(blue[i] + c.blue - o.blue);
  });
}

// The n × n averages of one row's windows, windows starting at columns
// 0 .. w - n. Small windows (N = n) add their columns in registers; others
// (N = 0) add one window column at a time over the row into `sums`, so the
// loop still runs along the row.
template <Format16 f, int32_t N>
OM_WIDE_CLONES void BlurWindows(const uint16_t* __restrict red, const uint16_t* __restrict green,
                                  const uint16_t* __restrict blue, int32_t w, int32_t n, pixels::BlurDivider divide,
                                  uint16_t* __restrict sums, uint32_t* __restrict out) {
  const int32_t windows = w - n + 1;
  if constexpr (N > 0) {
    pixels::InBlocks(windows, [&](int32_t i) {
      // The N columns as one expression: no inner loop left for the vectoriser.
      auto sum = [&]<int32_t... T>(const uint16_t* c, std::integer_sequence<int32_t, T...>) {
        return static_cast<uint16_t>((c[i + T] + ...));
      };
      const auto columns = std::make_integer_sequence<int32_t, N>{};
      out[i] = pixels::Pack5(pixels::SmallBlurDivide<N>(sum(red, columns)),
                              pixels::SmallBlurDivide<N>(sum(green, columns)),
                              pixels::SmallBlurDivide<N>(sum(blue, columns)), f);
    });
  } else {
    uint16_t* __restrict r = sums;
    uint16_t* __restrict g = sums + windows;
    uint16_t* __restrict b = sums + 2 * windows;
    for (int32_t i = 0; i < windows; ++i) {
      r[i] = red[i];
      g[i] = green[i];
      b[i] = blue[i];
    }
    for (int32_t t = 1; t < n; ++t)
      pixels::InBlocks(windows, [&](int32_t i) {
        r[i] = static_cast<uint16_t>(r[i] + red[i + t]);
        g[i] = static_cast<uint16_t>(g[i] + green[i + t]);
        b[i] = static_cast<uint16_t>(b[i] + blue[i + t]);
      });
    pixels::InBlocks(windows,
                      [&](int32_t i) { out[i] = pixels::Pack5(divide(r[i]), divide(g[i]), divide(b[i]), f); });
  }
}

// The glow, per destination pixel. A ray's light at each step is
// max(L - d, 0) at distance d, and every addition saturates at 31 on
// non-negative terms, so what lands on a pixel is its start value plus the sum
// of every ray term over it, held at 31, in any order. The start value is the
// back buffer's pixel, or the drawn source pixel where the source is drawn:
// that write comes when the walk reaches the pixel, so only the light of
// pixels walked after it (rows below, and to its right in its own row, and its
// own) counts there. A pixel no ray reaches keeps its bits; one reached by any
// ray is rewritten from 5-bit channels, as each addition does.
// Lights and sums are bytes: a sum is held at 31 as it grows (start + min(sum,
// 31), held at 31, is start + sum held at 31, and a sum is 0 only where every
// term is), so three terms of at most 30 never pass 255, and a vector holds
// twice the pixels of 16-bit lanes.
struct GlowPlanes {
  static constexpr int32_t Pad = 64;  // zero columns each side: every ray offset stays inside
  int32_t stride = 0, rows = 0;
  std::vector<uint8_t> light;     // red, green, blue planes: rows × stride each
  std::vector<uint16_t> source;   // the source pixels, padded the same way
  std::vector<uint8_t> rowMax;    // the brightest channel of each row's light
  std::vector<uint8_t> sums;      // late red, green, blue, then early red, green, blue: one destination row each
  const uint8_t* Light(int32_t channel, int32_t j) const {
    return light.data() + (static_cast<size_t>(channel) * rows + static_cast<size_t>(j)) * stride;
  }
};

// A distance above every light: the term of a direction that is off.
constexpr uint8_t Off = 255;

// max(light - d, 0), as max(light, d) - d.
[[gnu::always_inline]] inline uint8_t Ray(uint8_t light, uint8_t d) {
  return static_cast<uint8_t>(std::max(light, d) - d);
}

// Terms ray terms of one source row, each channel: sum[c] += max(light[c + offset[t]] - d[t], 0), held at 31.
template <int Terms>
[[gnu::always_inline]] inline void AddRays(uint8_t* __restrict sum, const uint8_t* __restrict light,
                                           std::ptrdiff_t channelSum, std::ptrdiff_t channelLight, int32_t n,
                                           const std::ptrdiff_t offset[], const uint8_t d[]) {
  for (int32_t c = 0; c < n; ++c)
    for (std::ptrdiff_t ch = 0; ch < 3; ++ch) {
      const uint8_t* L = light + ch * channelLight + c;
      auto t = sum[ch * channelSum + c];
      for (int32_t k = 0; k < Terms; ++k) t = static_cast<uint8_t>(t + Ray(L[offset[k]], d[k]));
      sum[ch * channelSum + c] = std::min<uint8_t>(t, 31);
    }
}

// One source row's light per channel (0 where the source is 0) into three
// planes `plane` apart; returns the brightest value.
template <Format16 f>
OM_WIDE_CLONES uint8_t GlowLight(const uint16_t* __restrict s, const uint8_t* __restrict noise, int32_t w,
                                 const int32_t shifts[3], uint8_t* __restrict light, std::ptrdiff_t plane) {
  uint8_t brightest = 0;
  const auto r0 = static_cast<uint16_t>(shifts[0]), r1 = static_cast<uint16_t>(shifts[1]),
             r2 = static_cast<uint16_t>(shifts[2]);
  for (int32_t i = 0; i < w; ++i) {
    const Split5 c = pixels::SplitPixel(s[i], f);
    const uint16_t use = static_cast<uint16_t>(-static_cast<int32_t>(s[i] != 0));
    const uint16_t n = noise[i];
    const auto red = static_cast<uint8_t>(pixels::LessClamped(static_cast<uint16_t>(c.red >> r0), n) & use);
    const auto green = static_cast<uint8_t>(pixels::LessClamped(static_cast<uint16_t>(c.green >> r1), n) & use);
    const auto blue = static_cast<uint8_t>(pixels::LessClamped(static_cast<uint16_t>(c.blue >> r2), n) & use);
    light[i] = red;
    light[plane + i] = green;
    light[2 * plane + i] = blue;
    brightest = std::max(brightest, std::max(red, std::max(green, blue)));
  }
  return brightest;
}

// Destination row v (back-buffer coordinates), columns u0 .. u0 + n - 1.
// `area` is where the source lies on the back buffer; reach is the longest
// ray's last distance; drawn: whether source pixels are written.
template <Format16 f>
OM_WIDE_CLONES void GlowRow(GlowPlanes& g, const pixels::EffectArea& area, int32_t reach, int32_t directions,
                            bool drawn, int32_t v, int32_t u0, int32_t n, uint16_t* __restrict dest) {
  uint8_t* __restrict late = g.sums.data();
  uint8_t* __restrict early = late + 3 * static_cast<size_t>(n);
  std::fill(late, late + 6 * static_cast<size_t>(n), uint8_t{0});
  const int32_t at = u0 - area.x + GlowPlanes::Pad;  // column u0 in the planes
  const int32_t first = std::max(area.y, v - reach), last = std::min(area.y + area.h - 1, v + reach);
  const auto planeSize = static_cast<std::ptrdiff_t>(g.stride) * g.rows;
  // The distance d where the direction is on, else Off.
  const auto distance = [&](int32_t bit, int32_t d) { return (directions & bit) != 0 ? static_cast<uint8_t>(d) : Off; };
  for (int32_t r = first; r <= last; ++r) {
    const int32_t j = r - area.y;
    const uint8_t brightest = g.rowMax[static_cast<size_t>(j)];
    const uint8_t* L = g.Light(0, j) + at;
    if (r != v) {
      // Straight up or down from (u, r); the diagonals start one column aside.
      const int32_t d = r > v ? r - v : v - r;
      if (brightest <= d) continue;
      const bool below = r > v;
      const uint8_t dist[3] = {distance(below ? GlowDirection::Up : GlowDirection::Down, d),
                               distance(below ? GlowDirection::UpLeft : GlowDirection::DownLeft, d),
                               distance(below ? GlowDirection::UpRight : GlowDirection::DownRight, d)};
      if (dist[0] == Off && dist[1] == Off && dist[2] == Off) continue;
      const std::ptrdiff_t offset[3] = {0, d - 1, -(d - 1)};
      AddRays<3>(below ? late : early, L, n, planeSize, n, offset, dist);
      continue;
    }
    for (int32_t e = 1; e <= reach && e < brightest; ++e) {
      // Leftward light from e columns to the right, rightward from e to the
      // left; a pixel's own rightward light (e = 1) falls on itself, after its write.
      const uint8_t left = distance(GlowDirection::Left, e), right = distance(GlowDirection::Right, e);
      const std::ptrdiff_t offset[2] = {e - 1, -(e - 1)};
      if (e == 1) {
        const uint8_t dist[2] = {left, right};
        AddRays<2>(late, L, n, planeSize, n, offset, dist);
        continue;
      }
      if (left != Off) AddRays<1>(late, L, n, planeSize, n, offset, &left);
      if (right != Off) AddRays<1>(early, L, n, planeSize, n, offset + 1, &right);
    }
  }
  const bool inRows = v >= area.y && v < area.y + area.h;
  const uint16_t* s = inRows && drawn ? g.source.data() + static_cast<size_t>(v - area.y) * g.stride + at : nullptr;
  for (int32_t c = 0; c < n; ++c) {
    const uint16_t p = s ? s[c] : 0;
    const uint16_t mask = static_cast<uint16_t>(-static_cast<int32_t>(p != 0));
    const uint16_t base = static_cast<uint16_t>((p & mask) | (dest[c] & ~mask));
    const auto r = static_cast<uint16_t>(late[c] + (early[c] & ~mask));
    const auto gr = static_cast<uint16_t>(late[n + c] + (early[n + c] & ~mask));
    const auto b = static_cast<uint16_t>(late[2 * n + c] + (early[2 * n + c] & ~mask));
    const Split5 k = pixels::SplitPixel(base, f);
    const uint16_t lit = pixels::Pack5(std::min<uint16_t>(static_cast<uint16_t>(k.red + r), 31),
                                        std::min<uint16_t>(static_cast<uint16_t>(k.green + gr), 31),
                                        std::min<uint16_t>(static_cast<uint16_t>(k.blue + b), 31), f);
    const uint16_t reached = static_cast<uint16_t>(-static_cast<int32_t>((r | gr | b) != 0));
    dest[c] = static_cast<uint16_t>((lit & reached) | (base & ~reached));
  }
}

}  // namespace

namespace omDraw {

int32_t SmoothEdges(int32_t x, int32_t y, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  std::vector<uint32_t> out;  // one row's results; 32-bit so that they are known not to be the pixels written
  return pixels::RunRowEffect16(x, y, object, sx1, sy1, sx2, sy2, [&]<Format16 f>(const pixels::EffectRows& rows, int32_t j) {
    const int32_t w = rows.area.w;
    if (w == 0) return;
    out.resize(static_cast<size_t>(w));
    const bool hasUp = j > 0, hasDown = j < rows.area.h - 1;
    const uint16_t* s = rows.SourceRow(j);
    uint16_t* d = rows.DestRow(j);
    SmoothRow<f>(s, d, hasUp ? rows.SourceRow(j - 1) : s, hasUp ? rows.DestRow(j - 1) : d,
              hasDown ? rows.SourceRow(j + 1) : s, hasDown ? rows.DestRow(j + 1) : d, hasUp, hasDown, w, out.data());
    const uint32_t* o = out.data();
    pixels::SelectRowWide(s, d, w, [o](uint16_t, uint16_t, size_t c) { return static_cast<uint16_t>(o[c]); });
  });
}

int32_t BoxBlur(int32_t x, int32_t y, int32_t n, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  // Windows of 46 or more would overflow the 16-bit sums.
  if (n < 1 || n > 45) return 1;
  const pixels::BlurDivider divide(static_cast<uint32_t>(n * n));
  std::vector<uint16_t> sums, windows;  // column sums of red, green, blue; window sums
  std::vector<uint32_t> out;            // one row's averages, 32-bit as in SmoothEdges
  int32_t windowTop = 0;
  return pixels::RunRowEffect16(x, y, object, sx1, sy1, sx2, sy2, [&]<Format16 f>(const pixels::EffectRows& rows, int32_t j) {
    const int32_t w = rows.area.w, h = rows.area.h;
    // A window larger than the rectangle would reach outside it and perhaps outside the surface.
    if (n > w || n > h) return;
    const auto width = static_cast<size_t>(w);
    uint16_t* red;
    if (j == 0) {
      sums.assign(3 * width, 0);
      windows.resize(3 * width);
      out.resize(width);
      red = sums.data();
      for (int32_t t = 0; t < n; ++t) SlideColumns<f>(rows.SourceRow(t), nullptr, w, red, red + w, red + 2 * w);
    } else {
      red = sums.data();
      // The window's first row follows the pixel until the window meets the bottom.
      if (const int32_t top = std::min(j, h - n); top != windowTop) {
        SlideColumns<f>(rows.SourceRow(top + n - 1), rows.SourceRow(windowTop), w, red, red + w, red + 2 * w);
        windowTop = top;
      }
    }
    if (n == 2)
      BlurWindows<f, 2>(red, red + w, red + 2 * w, w, n, divide, windows.data(), out.data());
    else if (n == 3)
      BlurWindows<f, 3>(red, red + w, red + 2 * w, w, n, divide, windows.data(), out.data());
    else
      BlurWindows<f, 0>(red, red + w, red + 2 * w, w, n, divide, windows.data(), out.data());
    // Past w - n the window stays at the right edge.
    std::fill(out.begin() + (w - n) + 1, out.end(), out[static_cast<size_t>(w - n)]);
    const uint32_t* o = out.data();
    pixels::SelectRowWide(rows.SourceRow(j), rows.DestRow(j), w,
                           [o](uint16_t, uint16_t, size_t c) { return static_cast<uint16_t>(o[c]); });
  });
}

int32_t GlowRays(int32_t x, int32_t y, int32_t shiftRed, int32_t shiftGreen, int32_t shiftBlue, int32_t directions,
                 int32_t drawSource, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  const int32_t shifts[3] = {shiftRed & 31, shiftGreen & 31, shiftBlue & 31};
  if (NoisePosition < 0 || NoisePosition >= NoiseTableSize) NoisePosition = 0;
  static GlowPlanes g;  // kept between calls: a full screen's planes are megabytes
  static std::vector<uint8_t> noise;
  return pixels::RunRowEffect16(x, y, object, sx1, sy1, sx2, sy2, [&]<Format16 f>(const pixels::EffectRows& rows, int32_t j) {
    if (j != 0) return;  // the first row's call does the whole area
    const pixels::EffectArea& a = rows.area;
    if (a.w == 0) return;
    g.stride = a.w + 2 * GlowPlanes::Pad;
    g.rows = a.h;
    const size_t plane = static_cast<size_t>(g.stride) * static_cast<size_t>(a.h);
    g.light.assign(3 * plane, 0);
    g.source.assign(plane, 0);
    g.rowMax.assign(static_cast<size_t>(a.h), 0);
    // Each lit pixel's light less the next noise value, in the walk's order:
    // the row's noise values first (the one serial step), then the light as a vector loop.
    noise.resize(static_cast<size_t>(a.w));
    uint8_t reach = 0;
    for (int32_t r = 0; r < a.h; ++r) {
      const uint16_t* s = rows.SourceRow(r);
      const size_t row = static_cast<size_t>(r) * g.stride + GlowPlanes::Pad;
      std::copy(s, s + a.w, g.source.begin() + static_cast<std::ptrdiff_t>(row));
      int32_t at = NoisePosition;
      if (at + a.w < NoiseTableSize) {
        // No wrap within the row: the position's chain is one addition a pixel.
        for (int32_t i = 0; i < a.w; ++i) {
          noise[static_cast<size_t>(i)] = NoiseTable[at];
          at += s[i] != 0;
        }
      } else {
        for (int32_t i = 0; i < a.w; ++i) {
          noise[static_cast<size_t>(i)] = NoiseTable[at];
          at += s[i] != 0;
          at = at == NoiseTableSize ? 0 : at;
        }
      }
      NoisePosition = at;
      const uint8_t brightest = GlowLight<f>(s, noise.data(), a.w, shifts, g.light.data() + row,
                                             static_cast<std::ptrdiff_t>(plane));
      g.rowMax[static_cast<size_t>(r)] = brightest;
      reach = std::max(reach, brightest);
    }
    // Light L reaches distance L - 1 at most.
    const int32_t far = std::max<int32_t>(reach - 1, 0);
    // The rays stop at ClipRect, and at the back buffer's own edges where ClipRect reaches beyond them.
    const int32_t left = std::max<int32_t>({ClipRect.left, 0, a.x - far});
    const int32_t right = std::min<int32_t>({ClipRect.right, rows.dest.width, a.x + a.w + far});
    const int32_t top = std::max<int32_t>({ClipRect.top, 0, a.y - far});
    const int32_t bottom = std::min<int32_t>({ClipRect.bottom, rows.dest.height, a.y + a.h + far});
    if (right <= left) return;
    const int32_t n = right - left;
    g.sums.resize(6 * static_cast<size_t>(n));
    for (int32_t v = top; v < bottom; ++v)
      GlowRow<f>(g, a, far, directions, drawSource != 0, v, left, n, rows.dest.At(left, v));
  });
}

}  // namespace omDraw
