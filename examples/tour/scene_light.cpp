// Light and colour: the ball added to, taken from and recoloured over the
// landscape. The main parameter is the darkening level.
#include <algorithm>

#include "om/om.h"
#include "tour.h"

namespace tour {
namespace {

// Each value is worked out from f.t and f.adjust alone, so a paused scene redraws the same
// picture, and the same values feed the blits, the caption and the log.
void Draw(Frame& f) {
  Backdrop();
  const int32_t o = Pics.sprite;
  const float k = Wave(f.t, 4.0f);
  // The one-second offsets are a third of the period, so the channels peak in turn.
  const float kr = Wave(f.t, 3.0f), kg = Wave(f.t + 1.0f, 3.0f), kb = Wave(f.t + 2.0f, 3.0f);
  // At adjust 8 the offset of 32 pins the level at 31; at -8 it pins it at 0.
  const int32_t level = std::clamp(static_cast<int32_t>(31 * Wave(f.t, 5.0f)) + 4 * f.adjust, 0, 31);
  const int32_t lr = static_cast<int32_t>(31 * Wave(f.t, 2.0f)), lg = 31 - lr, lb = 20;
  // Runs 1 to 7, never 0, so at least one channel is kept: at t = 4.5 the mask is 5, red and blue.
  const int32_t mask = 1 + Cycle(f.t, 1.0f, 7);  // bits: red 4, green 2, blue 1
  Point p[10];
  for (int32_t i = 0; i < 10; ++i) p[i] = Panel(i);
  omDraw::AddBlend(p[0].x, p[0].y, o, 0, 0, 128, 128);
  omDraw::AddBlendLevel(p[1].x, p[1].y, k, o, 0, 0, 128, 128);
  omDraw::SubBlend(p[2].x, p[2].y, o, 0, 0, 128, 128);
  omDraw::MaskChannels(p[3].x, p[3].y, mask & 4, mask & 2, mask & 1, o, 0, 0, 128, 128);
  omDraw::ScaleBright(p[4].x, p[4].y, k, o, 0, 0, 128, 128);
  omDraw::ScaleBrightRGB(p[5].x, p[5].y, kr, kg, kb, o, 0, 0, 128, 128);
  omDraw::Darken(p[6].x, p[6].y, level, o, 0, 0, 128, 128);
  omDraw::DarkenRGB(p[7].x, p[7].y, lr, lg, lb, o, 0, 0, 128, 128);
  omDraw::GreyBlt(p[8].x, p[8].y, o, 0, 0, 128, 128);
  // In panel order: Labels writes name i under Panel(i).
  static const char* const Names[] = {"AddBlend",  "AddBlendLevel", "SubBlend",  "MaskChannels", "ScaleBright",
                                      "ScaleBrightRGB", "Darken",   "DarkenRGB", "GreyBlt"};
  Labels(Names, 9);
  f.values = Format("k %.2f, level %d, RGB levels %d/%d/%d, keep %s%s%s", k, level, lr, lg, lb, mask & 4 ? "R" : "",
                    mask & 2 ? "G" : "", mask & 1 ? "B" : "");
  // Nine significant digits give back the exact float.
  f.log = Format("k=%.9g krgb=%.9g,%.9g,%.9g level=%d levels=%d,%d,%d mask=%d", k, kr, kg, kb, level, lr, lg, lb, mask);
}

}  // namespace

extern const Scene LightScene = {"light", "Light and colour", "光と色の効果", Draw};

}  // namespace tour
