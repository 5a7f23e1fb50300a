// Blends and fades: the float alpha blends on native channels, the cross-fades
// through black in 5-bit precision, their gradients, and the 50 % blend.
#include <array>
#include <optional>
#include <vector>

#include "om/effects.h"
#include "pixels/channel_math.h"
#include "pixels/effect_frame.h"

namespace {

using pixels::Format16;

using pixels::FixedMixWeight;
using Weight = pixels::MixWeight;

// b = 1 - a stored as a 32-bit float, then both widened.
Weight WeightOf(float a) {
  // The first weight belongs to the source and the second to the destination, so a = 0.25 gives
  // 0.25 and 0.75.
  const float b = 1.0f - a;
  return {a, b};
}

// The three channels' weights as whole numbers, when all three are exactly that.
std::optional<std::array<FixedMixWeight, 3>> FixedOf(const Weight& r, const Weight& g, const Weight& b) {
  // One channel without an exact whole-number form sends all three back to floating point, because
  // a pixel is mixed with a single weight type.
  const auto fr = pixels::FixedOf(r), fg = pixels::FixedOf(g), fb = pixels::FixedOf(b);
  if (!fr || !fg || !fb) return std::nullopt;
  return std::array<FixedMixWeight, 3>{*fr, *fg, *fb};
}

// W is either the floating-point or the whole-number weight. Channels are mixed at their native
// width, so a 6-bit green keeps all its steps, unlike the 5-bit fades below.
template <typename W>
[[gnu::always_inline]] inline uint16_t AlphaPixel(uint16_t s, uint16_t d, const W& r, const W& g, const W& b,
                                                  const Format16& f) {
  const pixels::Native p = pixels::SplitNative(s, f), q = pixels::SplitNative(d, f);
  return static_cast<uint16_t>((pixels::Mix(p.red, q.red, r) << f.redShift) |
                               (pixels::Mix(p.green, q.green, g) << f.greenShift) |
                               (pixels::Mix(p.blue, q.blue, b) << f.blueShift));
}

// One row of an alpha blend with the same weights throughout, in whole numbers where they allow it.
template <Format16 f>
void AlphaRow(const pixels::EffectRows& rows, int32_t j, const Weight& r, const Weight& g, const Weight& b) {
  // The choice is made once per row, outside the pixel loop. Both branches run the same AlphaPixel
  // and differ only in the weight type.
  if (const auto fixed = FixedOf(r, g, b)) {
    const FixedMixWeight xr = (*fixed)[0], xg = (*fixed)[1], xb = (*fixed)[2];
    pixels::SelectRowWide(rows.SourceRow(j), rows.DestRow(j), rows.area.w,
                           [xr, xg, xb](uint16_t s, uint16_t d) { return AlphaPixel(s, d, xr, xg, xb, f); });
    return;
  }
  pixels::SelectRowWide(rows.SourceRow(j), rows.DestRow(j), rows.area.w,
                         [r, g, b](uint16_t s, uint16_t d) { return AlphaPixel(s, d, r, g, b, f); });
}

// R per channel: the FadeTable level index, 31 - level.
[[gnu::always_inline]] inline uint16_t FadePixel(uint16_t s, uint16_t d, uint16_t rr, uint16_t rg, uint16_t rb,
                                                 const Format16& f) {
  // Both pixels are brought to 5 bits per channel whatever the surface format, since FadeChannel
  // is indexed by 5-bit values.
  const pixels::Split5 p = pixels::SplitPixel(s, f), q = pixels::SplitPixel(d, f);
  return pixels::Pack5(pixels::FadeChannel(rr, p.red, q.red), pixels::FadeChannel(rg, p.green, q.green),
                        pixels::FadeChannel(rb, p.blue, q.blue), f);
}

// Turns the scale round: level 31 becomes index 0 and level 10 becomes index 21. Lowering an index
// therefore raises the level.
uint16_t LevelIndex(int32_t level) { return static_cast<uint16_t>(31 - pixels::ClampLevel(level)); }

// The gradients' advance test at position p: past start, every step-th position advances.
struct Ramp {
  uint16_t start;
  int32_t step;
  int32_t counter = 0;
  // Keeps a count between calls, so it must be asked once for each position in ascending order.
  // With start 4 and step 3, positions 5 and 6 only count, 7 advances, and the next advance is at
  // 10. A step of 1 or less advances at every position past start.
  bool Advances(uint32_t p) {
    if (!(start < p)) return false;
    if (++counter < step) return false;
    counter = 0;
    return true;
  }
};

// The alpha gradient's destination weights F per channel, lowered by 1/32 an advance.
struct AlphaRamp {
  float f[3];
  void Advance() {
    // 1/32 is exact in binary, so a weight of 1 reaches 0 after 32 advances. Each channel stops at
    // 0 on its own, and channels with different starting weights get there at different positions.
    for (float& v : f) {
      v -= 0.03125f;
      v = v < 0.0f ? 0.0f : v;
    }
  }
  // The source weight is whatever the destination has lost, so the source grows stronger along the
  // gradient.
  Weight At(int32_t c) const { return {1.0f - f[c], f[c]}; }
};

// The fade gradient's level indexes R per channel, lowered by 1 an advance down to 0.
struct FadeRamp {
  uint16_t r[3];
  void Advance() {
    // The test for 0 comes before the subtraction because an unsigned 16-bit value would otherwise
    // wrap to 65535.
    for (uint16_t& v : r) v = static_cast<uint16_t>(v != 0 ? v - 1 : 0);
  }
};

// Shared by AlphaBlend and AlphaBlendRGB. The factors are clamped before the weights are formed,
// and the same three weights then serve every row.
int32_t Alpha(int32_t x, int32_t y, float aRed, float aGreen, float aBlue, int32_t object, int32_t sx1, int32_t sy1,
              int32_t sx2, int32_t sy2) {
  const Weight r = WeightOf(pixels::ClampFactor(aRed)), g = WeightOf(pixels::ClampFactor(aGreen)),
               b = WeightOf(pixels::ClampFactor(aBlue));
  return pixels::RunRowEffect16(x, y, object, sx1, sy1, sx2, sy2,
                                 [&]<Format16 f>(const pixels::EffectRows& rows, int32_t j) {
                                   AlphaRow<f>(rows, j, r, g, b);
                                 });
}

int32_t Fade(int32_t x, int32_t y, uint16_t rr, uint16_t rg, uint16_t rb, int32_t object, int32_t sx1, int32_t sy1,
             int32_t sx2, int32_t sy2) {
  // The format is a template parameter of the lambda, so its shifts and masks are constants inside
  // the pixel code.
  return pixels::RunEffect16(x, y, object, sx1, sy1, sx2, sy2, [rr, rg, rb]<Format16 f>(uint16_t s, uint16_t d) {
    return FadePixel(s, d, rr, rg, rb, f);
  });
}

}  // namespace

namespace omDraw {

int32_t HalfBlend(int32_t x, int32_t y, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  return pixels::RunEffect16(x, y, object, sx1, sy1, sx2, sy2, []<Format16 f>(uint16_t s, uint16_t d) {
    // The shift moves each channel's lowest bit into the channel below, and the mask removes it.
    // Both halves are cut before the sum, so no channel can carry into its neighbour, but two blue
    // values of 31 give 15 + 15 = 30.
    return static_cast<uint16_t>(((s >> 1) & f.halfMask) + ((d >> 1) & f.halfMask));
  });
}

int32_t AlphaBlend(int32_t x, int32_t y, float a, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  return Alpha(x, y, a, a, a, object, sx1, sy1, sx2, sy2);
}

int32_t AlphaBlendRGB(int32_t x, int32_t y, float aRed, float aGreen, float aBlue, int32_t object, int32_t sx1,
                      int32_t sy1, int32_t sx2, int32_t sy2) {
  return Alpha(x, y, aRed, aGreen, aBlue, object, sx1, sy1, sx2, sy2);
}

// A non-zero vertical changes the weights from row to row, otherwise from column to column.
// Positions 0 to start + step - 1 keep the given factors, for a step of at least 1, and the source
// gains 1/32 at each advance after that.
int32_t AlphaGradient(int32_t x, int32_t y, float aRed, float aGreen, float aBlue, int32_t vertical, uint16_t start,
                      int32_t step, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  // The ramp stores destination weights, so a factor of 0.25 starts at 0.75 and falls from there.
  const AlphaRamp initial{{1.0f - pixels::ClampFactor(aRed), 1.0f - pixels::ClampFactor(aGreen),
                           1.0f - pixels::ClampFactor(aBlue)}};
  if (vertical != 0) {
    AlphaRamp weights = initial;
    Ramp ramp{start, step};
    // The ramp and weights live outside the lambda and carry over from one row to the next, so the
    // rows have to arrive in order, starting at 0.
    return pixels::RunRowEffect16(x, y, object, sx1, sy1, sx2, sy2, [&]<Format16 f>(const pixels::EffectRows& rows, int32_t j) {
      // The advance comes before the drawing, so the row that triggers it already uses the new
      // weights.
      if (ramp.Advances(static_cast<uint32_t>(j))) weights.Advance();
      AlphaRow<f>(rows, j, weights.At(0), weights.At(1), weights.At(2));
    });
  }
  // Every row starts again from the initial weights, so the weights of each
  // column are the same on every row: worked out once, on the first row, as
  // rows of source and destination weights per channel (q × 2w + c and
  // q × 2w + w + c), and again as whole numbers when every column allows it.
  std::vector<double> columns;
  std::vector<uint32_t> fixedColumns;
  return pixels::RunRowEffect16(x, y, object, sx1, sy1, sx2, sy2, [&]<Format16 f>(const pixels::EffectRows& rows, int32_t j) {
    const int32_t w = rows.area.w;
    // Later rows only read the tables, which makes row 0 necessarily the first one handled.
    if (j == 0) {
      columns.resize(6 * static_cast<size_t>(w));
      fixedColumns.resize(columns.size());
      AlphaRamp weights = initial;
      Ramp ramp{start, step};
      bool fixed = true;
      for (int32_t c = 0; c < w; ++c) {
        if (ramp.Advances(static_cast<uint32_t>(c))) weights.Advance();
        for (int32_t q = 0; q < 3; ++q) {
          const Weight m = weights.At(q);
          // Every channel takes two runs of w entries, source then destination. With w = 100,
          // green (q = 1) at column 5 has its source weight at 205 and its destination weight at
          // 305. The pixel lambda below reads the same layout.
          const auto at = static_cast<size_t>(q) * 2 * w + c;
          columns[at] = m.source;
          columns[at + w] = m.dest;
          if (const auto x = pixels::FixedOf(m)) {
            fixedColumns[at] = x->source;
            fixedColumns[at + w] = x->dest;
          } else {
            fixed = false;
          }
        }
      }
      // An empty whole-number table is the sign for this and all later rows to use the
      // floating-point columns. A single column that does not convert is enough, as the row runs
      // with one weight type.
      if (!fixed) fixedColumns.clear();
    }
    // Builds the per-column pixel function for either table. W appears in no parameter, so it has
    // to be named explicitly in the calls below.
    auto pixel = [w]<typename W>(const auto* k) {
      return [k, w](uint16_t s, uint16_t d, size_t c) {
        return AlphaPixel(s, d, W{k[c], k[w + c]}, W{k[2 * w + c], k[3 * w + c]}, W{k[4 * w + c], k[5 * w + c]}, f);
      };
    };
    if (!fixedColumns.empty())
      pixels::SelectRowWide(rows.SourceRow(j), rows.DestRow(j), w,
                             pixel.template operator()<FixedMixWeight>(fixedColumns.data()));
    else
      pixels::SelectRowWide(rows.SourceRow(j), rows.DestRow(j), w, pixel.template operator()<Weight>(columns.data()));
  });
}

int32_t FadeBlend(int32_t x, int32_t y, int32_t level, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2,
                  int32_t sy2) {
  // The level is converted once here, and equal indexes for all three channels make the fade
  // uniform.
  const uint16_t r = LevelIndex(level);
  return Fade(x, y, r, r, r, object, sx1, sy1, sx2, sy2);
}

int32_t FadeBlendRGB(int32_t x, int32_t y, int32_t levelRed, int32_t levelGreen, int32_t levelBlue, int32_t object,
                     int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  return Fade(x, y, LevelIndex(levelRed), LevelIndex(levelGreen), LevelIndex(levelBlue), object, sx1, sy1, sx2, sy2);
}

// Works like AlphaGradient, but with fade levels: each advance raises a channel's level by 1 until
// it reaches 31. A channel given level 10 starts at index 21 and needs 21 advances.
int32_t FadeGradient(int32_t x, int32_t y, int32_t levelRed, int32_t levelGreen, int32_t levelBlue, int32_t vertical,
                     uint16_t start, int32_t step, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  const FadeRamp initial{{LevelIndex(levelRed), LevelIndex(levelGreen), LevelIndex(levelBlue)}};
  if (vertical != 0) {
    FadeRamp levels = initial;
    Ramp ramp{start, step};
    return pixels::RunRowEffect16(x, y, object, sx1, sy1, sx2, sy2, [&]<Format16 f>(const pixels::EffectRows& rows, int32_t j) {
      // As in the alpha version, the state runs on across rows and depends on their order.
      if (ramp.Advances(static_cast<uint32_t>(j))) levels.Advance();
      const uint16_t rr = levels.r[0], rg = levels.r[1], rb = levels.r[2];
      pixels::SelectRowWide(rows.SourceRow(j), rows.DestRow(j), rows.area.w,
                             [rr, rg, rb](uint16_t s, uint16_t d) { return FadePixel(s, d, rr, rg, rb, f); });
    });
  }
  // 32-bit, so that the compiler knows they are not the 16-bit pixels being written.
  std::vector<uint32_t> columns;
  return pixels::RunRowEffect16(x, y, object, sx1, sy1, sx2, sy2, [&]<Format16 f>(const pixels::EffectRows& rows, int32_t j) {
    // The indexes depend on the column alone, so the first row fills a table that the remaining
    // rows reuse.
    if (j == 0) {
      const auto w = static_cast<uint32_t>(rows.area.w);
      columns.resize(3 * static_cast<size_t>(w));
      FadeRamp levels = initial;
      Ramp ramp{start, step};
      for (uint32_t c = 0; c < w; ++c) {
        if (ramp.Advances(c)) levels.Advance();
        // Three runs of w entries, one per channel. With w = 100, blue (q = 2) at column 5 is
        // entry 205.
        for (int32_t q = 0; q < 3; ++q) columns[q * w + c] = levels.r[q];
      }
    }
    // Taken after the resize above, which may move the storage, and fetched again for every row.
    const uint32_t* r = columns.data();
    const uint32_t* g = r + rows.area.w;
    const uint32_t* b = g + rows.area.w;
    pixels::SelectRowWide(rows.SourceRow(j), rows.DestRow(j), rows.area.w,
                           [r, g, b](uint16_t s, uint16_t d, size_t c) {
                             // Narrowing loses nothing, because the entries came from 16-bit
                             // indexes.
                             return FadePixel(s, d, static_cast<uint16_t>(r[c]), static_cast<uint16_t>(g[c]),
                                              static_cast<uint16_t>(b[c]), f);
                           });
  });
}

}  // namespace omDraw
