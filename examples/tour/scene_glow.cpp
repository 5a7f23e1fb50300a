// Neighbourhood filters and glow: the ball with its edge smoothed into the
// landscape, box-blurred, and bright marks sending out flickering rays. The
// main parameter is the blur window.
#include <algorithm>

#include "om/om.h"
#include "tour.h"

namespace tour {
namespace {

void Draw(Frame& f) {
  Backdrop();
  const int32_t n = std::clamp(1 + static_cast<int32_t>(7 * Wave(f.t, 6.0f)) + f.adjust, 1, 16);
  const int32_t shift = Cycle(f.t, 1.5f, 3);
  static const int32_t Directions[] = {0xFF, 0x42, 0x18, 0xA5};
  const int32_t directions = Directions[Cycle(f.t, 2.0f, 4)];
  const Point a = Panel(0), b = Panel(1);
  omDraw::SmoothEdges(a.x, a.y, Pics.sprite, 0, 0, 128, 128);
  omDraw::BoxBlur(b.x, b.y, n, Pics.sprite, 0, 0, 128, 128);
  const int32_t gx = 320, gy = 300;
  omDraw::GlowRays(gx, gy, shift, shift, shift, directions, 1, Pics.glow, 0, 0, 160, 64);
  static const char* const Names[] = {"SmoothEdges", "BoxBlur"};
  Labels(Names, 2);
  Label(gx, gy + 70, "GlowRays");
  f.values = Format("blur %d x %d, glow shift %d, directions %02X", n, n, shift, directions);
  f.log = Format("n=%d shift=%d directions=%d glow=%d,%d", n, shift, directions, gx, gy);
}

}  // namespace

extern const Scene GlowScene = {"glow", "Neighbourhood filters and glow", "近傍フィルタと光芒", Draw};

}  // namespace tour
