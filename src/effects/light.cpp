// Light and colour effects: light added to or taken from the destination, and
// the source recoloured (channels masked, scaled, darkened, turned grey).
#include "om/effects.h"
#include "pixels/channel_math.h"
#include "pixels/effect_frame.h"

namespace {

using pixels::Format16;
using pixels::Split5;

// AddTable[q][R][s][d] per channel.
int32_t Add(int32_t x, int32_t y, uint16_t R, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  // R goes unchanged to all three channels, so it shifts the strength of the light without tinting
  // it; AddBlend passes 0 and AddBlendLevel derives it from its factor. The format is a template
  // argument, so f is a constant inside the rule.
  return pixels::RunEffect16(x, y, object, sx1, sy1, sx2, sy2, [R]<Format16 f>(uint16_t s, uint16_t d) {
    const Split5 p = pixels::SplitPixel(s, f), q = pixels::SplitPixel(d, f);
    return pixels::Pack5(pixels::AddChannel(R, p.red, q.red), pixels::AddChannel(R, p.green, q.green),
                          pixels::AddChannel(R, p.blue, q.blue), f);
  });
}

// Native channels times their factors, truncated; factors in double precision.
int32_t Scale(int32_t x, int32_t y, float kRed, float kGreen, float kBlue, int32_t object, int32_t sx1, int32_t sy1,
              int32_t sx2, int32_t sy2) {
  // s × k is the blends' mix with no destination weight; whole numbers where the factors allow it.
  const pixels::MixWeight kr{pixels::ClampFactor(kRed), 0.0}, kg{pixels::ClampFactor(kGreen), 0.0},
      kb{pixels::ClampFactor(kBlue), 0.0};
  // Generic in the weight type, so the fixed-point and the double-precision weights share one
  // per-pixel rule and can't drift apart.
  auto scale = [](const auto& wr, const auto& wg, const auto& wb) {
    return [wr, wg, wb]<Format16 f>(uint16_t s, uint16_t) {
      // Channels stay at the width the surface format gives them, so the shifts below put them
      // straight back without a Pack5. No mask follows: a product wider than its channel would
      // spill into the neighbouring one, which is why the factors go through ClampFactor first.
      const pixels::Native p = pixels::SplitNative(s, f);
      return static_cast<uint16_t>((pixels::Mix(p.red, 0, wr) << f.redShift) |
                                   (pixels::Mix(p.green, 0, wg) << f.greenShift) |
                                   (pixels::Mix(p.blue, 0, wb) << f.blueShift));
    };
  };
  // All or nothing: a single factor without a fixed form sends all three channels down the
  // double-precision path.
  const auto fr = pixels::FixedOf(kr), fg = pixels::FixedOf(kg), fb = pixels::FixedOf(kb);
  if (fr && fg && fb) return pixels::RunEffect16(x, y, object, sx1, sy1, sx2, sy2, scale(*fr, *fg, *fb));
  return pixels::RunEffect16(x, y, object, sx1, sy1, sx2, sy2, scale(kr, kg, kb));
}

// SubTable[q][s_q][31 - level_q] per channel.
int32_t DarkenBy(int32_t x, int32_t y, int32_t levelRed, int32_t levelGreen, int32_t levelBlue, int32_t object,
                 int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  // The level counts down from 31 to the amount taken away: level 31 gives 0, level 20 gives 11,
  // level 0 gives 31. The clamp has to come before the subtraction, since a level of 32 would give
  // -1 and wrap to 65535 in the cast.
  const auto lr = static_cast<uint16_t>(31 - pixels::ClampLevel(levelRed)),
             lg = static_cast<uint16_t>(31 - pixels::ClampLevel(levelGreen)),
             lb = static_cast<uint16_t>(31 - pixels::ClampLevel(levelBlue));
  // The destination argument is unnamed because the darkened source replaces it rather than mixing
  // with it.
  return pixels::RunEffect16(x, y, object, sx1, sy1, sx2, sy2, [lr, lg, lb]<Format16 f>(uint16_t s, uint16_t) {
    const Split5 p = pixels::SplitPixel(s, f);
    return pixels::Pack5(pixels::SubChannel(p.red, lr), pixels::SubChannel(p.green, lg),
                          pixels::SubChannel(p.blue, lb), f);
  });
}

}  // namespace

namespace omDraw {

int32_t AddBlend(int32_t x, int32_t y, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  return Add(x, y, 0, object, sx1, sy1, sx2, sy2);
}

int32_t AddBlendLevel(int32_t x, int32_t y, float k, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2,
                      int32_t sy2) {
  // Maps the factor onto the table index in reverse: 1 gives 0, the same as AddBlend, and 0 gives
  // 31. The cast truncates, so 0.5 gives 15.5 and then 15.
  const auto R = static_cast<uint16_t>(static_cast<int32_t>(31.0 - static_cast<double>(pixels::ClampFactor(k)) * 31.0));
  return Add(x, y, R, object, sx1, sy1, sx2, sy2);
}

int32_t SubBlend(int32_t x, int32_t y, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  return pixels::RunEffect16(x, y, object, sx1, sy1, sx2, sy2, []<Format16 f>(uint16_t s, uint16_t d) {
    // Red alone sets the amount for all three destination channels; the source's green and blue
    // are ignored, so a source pixel with no red passes an amount of 0.
    const uint16_t amount = pixels::SplitPixel(s, f).red;
    const Split5 q = pixels::SplitPixel(d, f);
    return pixels::Pack5(pixels::SubChannel(q.red, amount), pixels::SubChannel(q.green, amount),
                          pixels::SubChannel(q.blue, amount), f);
  });
}

int32_t MaskChannels(int32_t x, int32_t y, int32_t keepRed, int32_t keepGreen, int32_t keepBlue, int32_t object,
                     int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  // Any non-zero flag keeps its channel. The masks are those of the current screen format, so the
  // rule can work on the raw pixel without splitting it, and kept channels retain every bit. With
  // all flags 0 the mask is 0 and the rule yields 0.
  const auto mask = static_cast<uint16_t>((keepRed != 0 ? ScreenState.RedMask : 0) |
                                          (keepGreen != 0 ? ScreenState.GreenMask : 0) |
                                          (keepBlue != 0 ? ScreenState.BlueMask : 0));
  return pixels::RunEffect16(x, y, object, sx1, sy1, sx2, sy2, [mask]<Format16>(uint16_t s, uint16_t) { return static_cast<uint16_t>(s & mask); });
}

int32_t ScaleBright(int32_t x, int32_t y, float k, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  return Scale(x, y, k, k, k, object, sx1, sy1, sx2, sy2);
}

int32_t ScaleBrightRGB(int32_t x, int32_t y, float kRed, float kGreen, float kBlue, int32_t object, int32_t sx1,
                       int32_t sy1, int32_t sx2, int32_t sy2) {
  return Scale(x, y, kRed, kGreen, kBlue, object, sx1, sy1, sx2, sy2);
}

int32_t Darken(int32_t x, int32_t y, int32_t level, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  return DarkenBy(x, y, level, level, level, object, sx1, sy1, sx2, sy2);
}

int32_t DarkenRGB(int32_t x, int32_t y, int32_t levelRed, int32_t levelGreen, int32_t levelBlue, int32_t object,
                  int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  return DarkenBy(x, y, levelRed, levelGreen, levelBlue, object, sx1, sy1, sx2, sy2);
}

int32_t GreyBlt(int32_t x, int32_t y, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  return pixels::RunEffect16(x, y, object, sx1, sy1, sx2, sy2, []<Format16 f>(uint16_t s, uint16_t) {
    const Split5 p = pixels::SplitPixel(s, f);
    // Three 5-bit channels sum to at most 93, which is the range GreyOf is given here.
    const uint16_t g = pixels::GreyOf(static_cast<uint16_t>(p.red + p.green + p.blue));
    return pixels::Pack5(g, g, g, f);
  });
}

}  // namespace omDraw
