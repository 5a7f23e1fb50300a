// Neighbourhood filters and glow: edge smoothing against the background, the
// box blur, and light rays around every pixel with a little noise.
#include <algorithm>
#include <utility>
#include <vector>

#include "effects/channel_math.h"
#include "effects/effect_frame.h"
#include "om/effects.h"

int32_t NoisePosition = 0;

namespace {

using effects::Format16;
using effects::Split5;

// One pixel of the edge smoothing. `left` and so on: all ones when that
// neighbour is inside the rectangle and transparent in the source, else 0
// (masks, not bools, so the loop stays in 16-bit lanes); dl and so on: the
// background there.
[[gnu::always_inline]] inline uint16_t SmoothPixel(uint16_t own, uint16_t left, uint16_t dl, uint16_t right, uint16_t dr,
                                                   uint16_t up, uint16_t du, uint16_t down, uint16_t dd,
                                                   const Format16& f) {
  const Split5 c = effects::SplitPixel(own, f);
  uint16_t r = c.red, g = c.green, b = c.blue, count = 1;
  auto add = [&](uint16_t use, uint16_t d) {
    const Split5 n = effects::SplitPixel(d, f);
    r = static_cast<uint16_t>(r + (n.red & use));
    g = static_cast<uint16_t>(g + (n.green & use));
    b = static_cast<uint16_t>(b + (n.blue & use));
    count = static_cast<uint16_t>(count + (use & 1));
  };
  add(left, dl);
  add(right, dr);
  add(up, du);
  add(down, dd);
  const uint16_t mixed = effects::Pack5(effects::DivideSmall(r, count), effects::DivideSmall(g, count),
                                        effects::DivideSmall(b, count), f);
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
  effects::InBlocks(w - 2, [&](int32_t k) __attribute__((always_inline)) {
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
    effects::InBlocks(w, [&](int32_t i) {
      const Split5 c = effects::SplitPixel(entering[i], f);
      red[i] = static_cast<uint16_t>(red[i] + c.red);
      green[i] = static_cast<uint16_t>(green[i] + c.green);
      blue[i] = static_cast<uint16_t>(blue[i] + c.blue);
    });
    return;
  }
  effects::InBlocks(w, [&](int32_t i) {
    const Split5 c = effects::SplitPixel(entering[i], f), o = effects::SplitPixel(leaving[i], f);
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
                                  const uint16_t* __restrict blue, int32_t w, int32_t n, effects::BlurDivider divide,
                                  uint16_t* __restrict sums, uint32_t* __restrict out) {
  const int32_t windows = w - n + 1;
  if constexpr (N > 0) {
    effects::InBlocks(windows, [&](int32_t i) {
      // The N columns as one expression: no inner loop left for the vectoriser.
      auto sum = [&]<int32_t... T>(const uint16_t* c, std::integer_sequence<int32_t, T...>) {
        return static_cast<uint16_t>((c[i + T] + ...));
      };
      const auto columns = std::make_integer_sequence<int32_t, N>{};
      out[i] = effects::Pack5(effects::SmallBlurDivide<N>(sum(red, columns)),
                              effects::SmallBlurDivide<N>(sum(green, columns)),
                              effects::SmallBlurDivide<N>(sum(blue, columns)), f);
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
      effects::InBlocks(windows, [&](int32_t i) {
        r[i] = static_cast<uint16_t>(r[i] + red[i + t]);
        g[i] = static_cast<uint16_t>(g[i] + green[i + t]);
        b[i] = static_cast<uint16_t>(b[i] + blue[i + t]);
      });
    effects::InBlocks(windows,
                      [&](int32_t i) { out[i] = effects::Pack5(divide(r[i]), divide(g[i]), divide(b[i]), f); });
  }
}

// A ray's light added at one back-buffer pixel, each 5-bit channel saturating at 31.
inline void AddLight(uint16_t* p, const uint16_t light[3], const Format16& f) {
  const PixelSplit c = PixelSplitTable[*p];
  *p = effects::Pack5(static_cast<uint16_t>(std::min(c.red + light[0], 31)),
                      static_cast<uint16_t>(std::min(c.green + light[1], 31)),
                      static_cast<uint16_t>(std::min(c.blue + light[2], 31)), f);
}

}  // namespace

namespace omDraw {

int32_t SmoothEdges(int32_t x, int32_t y, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  std::vector<uint32_t> out;  // one row's results; 32-bit so that they are known not to be the pixels written
  return effects::RunRowEffect16(x, y, object, sx1, sy1, sx2, sy2, [&]<Format16 f>(const effects::EffectRows& rows, int32_t j) {
    const int32_t w = rows.area.w;
    if (w == 0) return;
    out.resize(static_cast<size_t>(w));
    const bool hasUp = j > 0, hasDown = j < rows.area.h - 1;
    const uint16_t* s = rows.SourceRow(j);
    uint16_t* d = rows.DestRow(j);
    SmoothRow<f>(s, d, hasUp ? rows.SourceRow(j - 1) : s, hasUp ? rows.DestRow(j - 1) : d,
              hasDown ? rows.SourceRow(j + 1) : s, hasDown ? rows.DestRow(j + 1) : d, hasUp, hasDown, w, out.data());
    const uint32_t* o = out.data();
    effects::SelectRowWide(s, d, w, [o](uint16_t, uint16_t, size_t c) { return static_cast<uint16_t>(o[c]); });
  });
}

int32_t BoxBlur(int32_t x, int32_t y, int32_t n, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  // Windows of 46 or more would overflow the 16-bit sums.
  if (n < 1 || n > 45) return 1;
  const effects::BlurDivider divide(static_cast<uint32_t>(n * n));
  std::vector<uint16_t> sums, windows;  // column sums of red, green, blue; window sums
  std::vector<uint32_t> out;            // one row's averages, 32-bit as in SmoothEdges
  int32_t windowTop = 0;
  return effects::RunRowEffect16(x, y, object, sx1, sy1, sx2, sy2, [&]<Format16 f>(const effects::EffectRows& rows, int32_t j) {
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
    effects::SelectRowWide(rows.SourceRow(j), rows.DestRow(j), w,
                           [o](uint16_t, uint16_t, size_t c) { return static_cast<uint16_t>(o[c]); });
  });
}

int32_t GlowRays(int32_t x, int32_t y, int32_t shiftRed, int32_t shiftGreen, int32_t shiftBlue, int32_t directions,
                 int32_t drawSource, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  const int32_t shifts[3] = {shiftRed & 31, shiftGreen & 31, shiftBlue & 31};
  if (NoisePosition < 0 || NoisePosition >= NoiseTableSize) NoisePosition = 0;
  return effects::RunRowEffect16(x, y, object, sx1, sy1, sx2, sy2, [&]<Format16 f>(const effects::EffectRows& rows, int32_t j) {
    // The rays stop at ClipRect, and at the back buffer's own edges where ClipRect reaches beyond them.
    const int32_t left = std::max<int32_t>(ClipRect.left, 0), right = std::min<int32_t>(ClipRect.right, rows.dest.width);
    const int32_t top = std::max<int32_t>(ClipRect.top, 0), bottom = std::min<int32_t>(ClipRect.bottom, rows.dest.height);
    const uint16_t* s = rows.SourceRow(j);
    const int32_t Y = rows.area.y + j;
    for (int32_t i = 0; i < rows.area.w; ++i) {
      const uint16_t p = s[i];
      if (p == 0) continue;
      const int32_t X = rows.area.x + i;
      if (drawSource != 0) *rows.dest.At(X, Y) = p;
      const PixelSplit c = PixelSplitTable[p];
      const uint16_t noise = NoiseTable[NoisePosition];
      NoisePosition = NoisePosition + 1 == NoiseTableSize ? 0 : NoisePosition + 1;
      uint16_t light[3] = {static_cast<uint16_t>(c.red >> shifts[0]), static_cast<uint16_t>(c.green >> shifts[1]),
                           static_cast<uint16_t>(c.blue >> shifts[2])};
      for (uint16_t& l : light) l = effects::LessClamped(l, noise);
      for (int32_t k = 0; k <= 30; ++k) {
        for (uint16_t& l : light) l = static_cast<uint16_t>(l != 0 ? l - 1 : 0);
        if ((light[0] | light[1] | light[2]) == 0) break;
        const bool toLeft = X - k >= left, toRight = X + k < right;
        auto group = [&](int32_t row, int32_t straight, int32_t leftward, int32_t rightward) {
          if (directions & straight) AddLight(rows.dest.At(X, row), light, f);
          if ((directions & leftward) && toLeft) AddLight(rows.dest.At(X - k, row), light, f);
          if ((directions & rightward) && toRight) AddLight(rows.dest.At(X + k, row), light, f);
        };
        if (Y - (k + 1) >= top) group(Y - (k + 1), GlowDirection::Up, GlowDirection::UpLeft, GlowDirection::UpRight);
        if (Y + (k + 1) < bottom)
          group(Y + (k + 1), GlowDirection::Down, GlowDirection::DownLeft, GlowDirection::DownRight);
        if ((directions & GlowDirection::Left) && toLeft) AddLight(rows.dest.At(X - k, Y), light, f);
        if ((directions & GlowDirection::Right) && toRight) AddLight(rows.dest.At(X + k, Y), light, f);
      }
    }
  });
}

}  // namespace omDraw
