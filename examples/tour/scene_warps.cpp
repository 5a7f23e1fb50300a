// Warps: the ball scattered on a damped ripple, the ball with an edge column
// or row held out to the screen's edge, and heat haze: the landscape pulled up
// by the red of a displacement map. The main parameter is the ripple height.
#include <algorithm>

#include "om/om.h"
#include "tour.h"

namespace tour {
namespace {

void Draw(Frame& f) {
  Backdrop();
  const int32_t amplitude = std::clamp(static_cast<int32_t>(24 * Wave(f.t, 3.0f)) + 4 * f.adjust, 0, 60);
  const int32_t frequency = 6 + Cycle(f.t, 2.0f, 6);
  const float scale = 0.8f + 0.4f * Wave(f.t, 5.0f), skew = 0.5f * Wave(f.t, 4.0f) - 0.25f;
  const int32_t mode = Cycle(f.t, 2.5f, 4);
  const int32_t edge = 40 + static_cast<int32_t>(60 * Wave(f.t, 3.0f));
  const float strength = Wave(f.t, 4.0f);
  omDraw::RippleBlt(40, 90, amplitude, frequency, 1, scale, skew, Pics.sprite, 0, 0, 128, 128);
  // The held edge runs out to the screen's edge, so it gets a band of its own.
  omDraw::SetClipRect(0, 250, 640, 450);
  omDraw::StretchEdge(256, 290, mode, edge, Pics.sprite, 0, 0, 128, 128);
  omDraw::SetClipRect(0, 0, 640, 480);
  omDraw::DisplaceByRed(392, 80, strength, Pics.heat, 0, 0, 256, 128);
  Label(40, 230, "RippleBlt");
  Label(396, 214, "DisplaceByRed");
  Label(4, 436, "StretchEdge");
  static const char* const Modes[] = {"right", "left", "down", "up"};
  f.values = Format("ripple %d f%d x%.2f skew %.2f, edge %s %d, haze %.2f", amplitude, frequency,
                    scale, skew, Modes[mode], edge, strength);
  f.log = Format("amplitude=%d frequency=%d scale=%.9g skew=%.9g mode=%d edge=%d strength=%.9g ripple=40,90 stretch=256,290 haze=392,80", amplitude, frequency,
                 scale, skew, mode, edge, strength);
}

}  // namespace

extern const Scene WarpScene = {"warps", "Warps", "画像の変形", Draw};

}  // namespace tour
