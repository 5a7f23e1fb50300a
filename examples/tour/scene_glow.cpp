// Neighbourhood filters and glow: a hard-edged star with its edge smoothed into
// the landscape, beside the plain star and both magnified four times; a
// detailed badge box-blurred; sparkles over the hills sending out flickering
// rays. The main parameter is the blur window.
#include <algorithm>

#include "om/om.h"
#include "tour.h"

namespace tour {
namespace {

// The magnified patch of the star: the left edge of its top point.
constexpr int32_t PatchX = 40, PatchY = 20, PatchSize = 32;

// The star drawn so that the patch lands on panel i, kept inside the panel, and
// the patch enlarged over the whole panel.
void Magnified(int32_t i, bool smooth) {
  const Point p = Panel(i);
  omDraw::SetClipRect(p.x, p.y, p.x + 128, p.y + 128);
  if (smooth) omDraw::SmoothEdges(p.x - PatchX, p.y - PatchY, Pics.star, 0, 0, 128, 128);
  else omDraw::DrawKeyed(p.x - PatchX, p.y - PatchY, Pics.star, 0, 0, 128, 128);
  omDraw::Zoom4(p.x, p.y, PatchSize, PatchSize, 0);
  omDraw::SetClipRect(0, 0, 640, 480);
}

void Draw(Frame& f) {
  Backdrop();
  const int32_t n = std::clamp(1 + static_cast<int32_t>(7 * Wave(f.t, 6.0f)) + f.adjust, 1, 16);
  const int32_t shift = Cycle(f.t, 1.5f, 3);
  static const int32_t Directions[] = {0xFF, 0x5A, 0xA5, 0x18};
  const int32_t directions = Directions[Cycle(f.t, 2.0f, 4)];
  const Point a = Panel(0), b = Panel(1);
  omDraw::SmoothEdges(a.x, a.y, Pics.star, 0, 0, 128, 128);
  omDraw::BoxBlur(b.x, b.y, n, Pics.emblem, 0, 0, 128, 128);
  Magnified(2, false);
  Magnified(3, true);
  const int32_t gx = 330, gy = 280;
  omDraw::GlowRays(gx, gy, shift, shift, shift, directions, 1, Pics.glow, 0, 0, 256, 96);
  static const char* const Names[] = {"SmoothEdges", "BoxBlur", "DrawKeyed x4", "SmoothEdges x4"};
  Labels(Names, 4);
  Label(gx, gy + 110, "GlowRays");
  f.values = Format("blur %d x %d, glow shift %d, directions %02X", n, n, shift, directions);
  f.log = Format("n=%d shift=%d directions=%d glow=%d,%d patch=%d,%d,%d", n, shift, directions, gx, gy, PatchX, PatchY,
                 PatchSize);
}

}  // namespace

extern const Scene GlowScene = {"glow", "Neighbourhood filters and glow", "近傍フィルタと光芒", Draw};

}  // namespace tour
