// Warps: a pond rippling, a seascape with an edge column or row held out to
// the screen's edge, and heat haze: the landscape around the sun pulled up by
// the red of a rising displacement map. The main parameter is the ripple height.
#include <algorithm>

#include "om/om.h"
#include "tour.h"

namespace tour {
namespace {

constexpr int32_t PondX = 16, PondY = 72, PondW = 224, PondH = 160;
// The haze over the sun and the tops of the hills.
constexpr int32_t HazeX = 392, HazeY = 100;

void Draw(Frame& f) {
  Backdrop();
  const int32_t amplitude = std::clamp(4 + static_cast<int32_t>(16 * Wave(f.t, 3.0f)) + 2 * f.adjust, 0, 60);
  const int32_t frequency = 6 + Cycle(f.t, 2.0f, 6);
  const float scale = 1.0f, skew = 0.0f;
  const int32_t mode = Cycle(f.t, 2.5f, 4);
  const int32_t edge = 40 + static_cast<int32_t>(60 * Wave(f.t, 3.0f));
  const float strength = 0.65f + 0.3f * Wave(f.t, 4.0f);
  const int32_t row = static_cast<int32_t>(f.t * 40.0f) % 128;  // the haze rises 40 rows a second
  // The held edge runs out to the screen's edge, so it gets a band of its own
  // (the upward fill covers the screen above it, whatever the clip: drawn first).
  omDraw::SetClipRect(0, 250, 640, 450);
  omDraw::StretchEdge(256, 290, mode, edge, Pics.strip, 0, 0, 128, 128);
  omDraw::SetClipRect(0, 0, 640, 480);
  // The pond under its own ripple: where the scattered pixels leave gaps, the
  // still water shows, and the ripple stays inside the pond.
  omDraw::DrawOpaque(PondX, PondY, Pics.water, 0, 0, PondW, PondH);
  omDraw::SetClipRect(PondX, PondY, PondX + PondW, PondY + PondH);
  omDraw::RippleBlt(PondX, PondY, amplitude, frequency, 1, scale, skew, Pics.water, 0, 0, PondW, PondH);
  omDraw::SetClipRect(0, 0, 640, 480);
  omDraw::DisplaceByRed(HazeX, HazeY, strength, Pics.heat, 0, row, 256, row + 128);
  Label(PondX + 4, PondY + PondH + 4, "RippleBlt");
  Label(HazeX + 4, HazeY + 130, "DisplaceByRed");
  Label(4, 436, "StretchEdge");
  static const char* const Modes[] = {"right", "left", "down", "up"};
  f.values = Format("ripple %d f%d, edge %s %d, haze %.2f", amplitude, frequency, Modes[mode], edge, strength);
  f.log = Format("amplitude=%d frequency=%d scale=%.9g skew=%.9g mode=%d edge=%d strength=%.9g ripple=%d,%d,%d,%d "
                 "stretch=256,290 haze=%d,%d,%d",
                 amplitude, frequency, scale, skew, mode, edge, strength, PondX, PondY, PondW, PondH, HazeX, HazeY, row);
}

}  // namespace

extern const Scene WarpScene = {"warps", "Warps", "画像の変形", Draw};

}  // namespace tour
