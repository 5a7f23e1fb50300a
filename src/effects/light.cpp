// Light and colour effects: light added to or taken from the destination, and
// the source recoloured (channels masked, scaled, darkened, turned grey).
#include "effects/channel_math.h"
#include "effects/effect_frame.h"
#include "om/effects.h"

namespace {

using effects::Format16;
using effects::Split5;

// AddTable[q][R][s][d] per channel.
int32_t Add(int32_t x, int32_t y, uint16_t R, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  return effects::RunEffect16(x, y, object, sx1, sy1, sx2, sy2, [R]<Format16 f>(uint16_t s, uint16_t d) {
    const Split5 p = effects::SplitPixel(s, f), q = effects::SplitPixel(d, f);
    return effects::Pack5(effects::AddChannel(R, p.red, q.red), effects::AddChannel(R, p.green, q.green),
                          effects::AddChannel(R, p.blue, q.blue), f);
  });
}

// Native channels times their factors, truncated; factors in double precision.
int32_t Scale(int32_t x, int32_t y, float kRed, float kGreen, float kBlue, int32_t object, int32_t sx1, int32_t sy1,
              int32_t sx2, int32_t sy2) {
  // s × k is the blends' mix with no destination weight; whole numbers where the factors allow it.
  const effects::MixWeight kr{effects::ClampFactor(kRed), 0.0}, kg{effects::ClampFactor(kGreen), 0.0},
      kb{effects::ClampFactor(kBlue), 0.0};
  auto scale = [](const auto& wr, const auto& wg, const auto& wb) {
    return [wr, wg, wb]<Format16 f>(uint16_t s, uint16_t) {
      const effects::Native p = effects::SplitNative(s, f);
      return static_cast<uint16_t>((effects::Mix(p.red, 0, wr) << f.redShift) |
                                   (effects::Mix(p.green, 0, wg) << f.greenShift) |
                                   (effects::Mix(p.blue, 0, wb) << f.blueShift));
    };
  };
  const auto fr = effects::FixedOf(kr), fg = effects::FixedOf(kg), fb = effects::FixedOf(kb);
  if (fr && fg && fb) return effects::RunEffect16(x, y, object, sx1, sy1, sx2, sy2, scale(*fr, *fg, *fb));
  return effects::RunEffect16(x, y, object, sx1, sy1, sx2, sy2, scale(kr, kg, kb));
}

// SubTable[q][s_q][31 - level_q] per channel.
int32_t DarkenBy(int32_t x, int32_t y, int32_t levelRed, int32_t levelGreen, int32_t levelBlue, int32_t object,
                 int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  const auto lr = static_cast<uint16_t>(31 - effects::ClampLevel(levelRed)),
             lg = static_cast<uint16_t>(31 - effects::ClampLevel(levelGreen)),
             lb = static_cast<uint16_t>(31 - effects::ClampLevel(levelBlue));
  return effects::RunEffect16(x, y, object, sx1, sy1, sx2, sy2, [lr, lg, lb]<Format16 f>(uint16_t s, uint16_t) {
    const Split5 p = effects::SplitPixel(s, f);
    return effects::Pack5(effects::SubChannel(p.red, lr), effects::SubChannel(p.green, lg),
                          effects::SubChannel(p.blue, lb), f);
  });
}

}  // namespace

namespace omDraw {

int32_t AddBlend(int32_t x, int32_t y, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  return Add(x, y, 0, object, sx1, sy1, sx2, sy2);
}

int32_t AddBlendLevel(int32_t x, int32_t y, float k, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2,
                      int32_t sy2) {
  const auto R = static_cast<uint16_t>(static_cast<int32_t>(31.0 - static_cast<double>(effects::ClampFactor(k)) * 31.0));
  return Add(x, y, R, object, sx1, sy1, sx2, sy2);
}

int32_t SubBlend(int32_t x, int32_t y, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  return effects::RunEffect16(x, y, object, sx1, sy1, sx2, sy2, []<Format16 f>(uint16_t s, uint16_t d) {
    const uint16_t amount = effects::SplitPixel(s, f).red;
    const Split5 q = effects::SplitPixel(d, f);
    return effects::Pack5(effects::SubChannel(q.red, amount), effects::SubChannel(q.green, amount),
                          effects::SubChannel(q.blue, amount), f);
  });
}

int32_t MaskChannels(int32_t x, int32_t y, int32_t keepRed, int32_t keepGreen, int32_t keepBlue, int32_t object,
                     int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  const auto mask = static_cast<uint16_t>((keepRed != 0 ? ScreenState.RedMask : 0) |
                                          (keepGreen != 0 ? ScreenState.GreenMask : 0) |
                                          (keepBlue != 0 ? ScreenState.BlueMask : 0));
  return effects::RunEffect16(x, y, object, sx1, sy1, sx2, sy2, [mask]<Format16>(uint16_t s, uint16_t) { return static_cast<uint16_t>(s & mask); });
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
  return effects::RunEffect16(x, y, object, sx1, sy1, sx2, sy2, []<Format16 f>(uint16_t s, uint16_t) {
    const Split5 p = effects::SplitPixel(s, f);
    const uint16_t g = effects::GreyOf(static_cast<uint16_t>(p.red + p.green + p.blue));
    return effects::Pack5(g, g, g, f);
  });
}

}  // namespace omDraw
