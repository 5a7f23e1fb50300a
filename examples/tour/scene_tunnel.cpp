// The tunnel: the bricks mapped around a centre and into depth, flown through
// by moving the texture row and turned by moving its column; the distance
// kind changes every four seconds. The main parameter is the flying speed.
#include <algorithm>

#include "om/om.h"
#include "tour.h"

namespace tour {
namespace {

constexpr int32_t GridW = 480, GridH = 380, Left = 80, Top = 66;
int32_t BuiltKind = -1;

void Draw(Frame& f) {
  Backdrop();
  const int32_t distKind = Cycle(f.t, 4.0f, 3);  // circle, square, diamond
  if (distKind != BuiltKind) {
    omDraw::BuildTunnelMap(256, 256, GridW, GridH, -1, -1, -1, 0, distKind, 0);
    BuiltKind = distKind;
  }
  const float speed = std::max(0.0f, 60.0f + 20.0f * static_cast<float>(f.adjust));
  const int32_t dv = static_cast<int32_t>(f.t * speed) % 256;
  const int32_t du = static_cast<int32_t>(f.t * 20.0f) % 256;
  omDraw::DrawTunnel(Left, Top, du, dv, Pics.texture);
  static const char* const Kinds[] = {"round", "square", "diamond"};
  f.values = Format("%s tunnel, speed %.0f rows/s, du %d, dv %d", Kinds[distKind], speed, du, dv);
  f.log = Format("dist=%d du=%d dv=%d grid=%d,%d,%d,%d", distKind, du, dv, Left, Top, GridW, GridH);
}

}  // namespace

extern const Scene TunnelScene = {"tunnel", "The tunnel map", "トンネル", Draw};

}  // namespace tour
