// Blends and fades: the ball over the landscape mixed eight ways. The float
// blends weight source and destination; the fades cross through black in
// 5-bit steps; the gradients grow the source's weight row by row or column by
// column. The main parameter is the fade level.
#include <algorithm>

#include "om/om.h"
#include "tour.h"

namespace tour {
namespace {

void Draw(Frame& f) {
  Backdrop();
  const int32_t o = Pics.sprite;
  const float a = Wave(f.t, 4.0f);
  const float ar = Wave(f.t, 3.0f), ag = Wave(f.t + 1.0f, 3.0f), ab = Wave(f.t + 2.0f, 3.0f);
  const int32_t level = std::clamp(static_cast<int32_t>(31 * Wave(f.t, 5.0f)) + 4 * f.adjust, 0, 31);
  const int32_t lr = static_cast<int32_t>(31 * Wave(f.t, 2.0f)), lg = 31 - lr, lb = 16;
  const int32_t start = static_cast<int32_t>(64 * Wave(f.t, 6.0f)), step = 1 + Cycle(f.t, 2.0f, 3);
  Point p[8];
  for (int32_t i = 0; i < 8; ++i) p[i] = Panel(i);
  omDraw::HalfBlend(p[0].x, p[0].y, o, 0, 0, 128, 128);
  omDraw::AlphaBlend(p[1].x, p[1].y, a, o, 0, 0, 128, 128);
  omDraw::AlphaBlendRGB(p[2].x, p[2].y, ar, ag, ab, o, 0, 0, 128, 128);
  omDraw::AlphaGradient(p[3].x, p[3].y, 0.0f, 0.25f, 0.5f, 1, static_cast<uint16_t>(start), step, o, 0, 0, 128, 128);
  omDraw::AlphaGradient(p[4].x, p[4].y, 0.5f, 0.25f, 0.0f, 0, static_cast<uint16_t>(start), step, o, 0, 0, 128, 128);
  omDraw::FadeBlend(p[5].x, p[5].y, level, o, 0, 0, 128, 128);
  omDraw::FadeBlendRGB(p[6].x, p[6].y, lr, lg, lb, o, 0, 0, 128, 128);
  omDraw::FadeGradient(p[7].x, p[7].y, 0, 8, 16, 1, static_cast<uint16_t>(start), step, o, 0, 0, 128, 128);
  static const char* const Names[] = {"HalfBlend",         "AlphaBlend",         "AlphaBlendRGB", "AlphaGradient down",
                                      "AlphaGradient across", "FadeBlend",      "FadeBlendRGB",  "FadeGradient down"};
  Labels(Names, 8);
  f.values = Format("a %.2f, level %d, RGB levels %d/%d/%d, gradient from %d every %d", a, level, lr, lg, lb, start,
                    step);
  f.log = Format("a=%.9g argb=%.9g,%.9g,%.9g level=%d levels=%d,%d,%d start=%d step=%d", a, ar, ag, ab, level, lr, lg,
                 lb, start, step);
}

}  // namespace

extern const Scene BlendScene = {"blends", "Blends and fades", "半透明合成とフェード", Draw};

}  // namespace tour
