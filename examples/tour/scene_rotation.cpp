// Rotation and zoom: the ball turned and zoomed inside its rectangle, the
// bricks turned and repeated, and a floor of bricks zoomed row by row and
// tinted. The main parameter is the turning speed.
#include <algorithm>
#include <cmath>

#include "om/om.h"
#include "tour.h"

namespace tour {
namespace {

void Draw(Frame& f) {
  Backdrop();
  const float speed = 40.0f + 10.0f * static_cast<float>(f.adjust);
  const int32_t angle = ((static_cast<int32_t>(f.t * speed) % 360) + 360) % 360;
  const float zoom = 0.6f + 1.4f * Wave(f.t, 5.0f);
  const float zx = 0.5f + Wave(f.t, 7.0f), zy = 1.0f;
  const float tint = 0.5f + 0.5f * Wave(f.t, 3.0f);
  const int32_t o = Pics.sprite, tex = Pics.texture;
  omDraw::RotateBlt(10, 70, 210, 250, angle, o, 0, 0, 128, 128);
  omDraw::RotateZoomBlt(220, 70, 420, 250, angle, zoom, o, 0, 0, 128, 128);
  omDraw::RotateTile(430, 70, 630, 250, angle, tex, 0, 0, 256, 256);
  omDraw::RotateZoomTile(10, 270, 310, 450, (360 - angle) % 360, zoom, tex, 0, 0, 256, 256);
  omDraw::RowZoomTile(330, 270, 630, 450, angle, zx, 0.01f, zy, 0.01f, tint, 1.0f, 1.0f - tint / 2, tex, 0, 0, 256, 256);
  Label(14, 236, "RotateBlt");
  Label(224, 236, "RotateZoomBlt");
  Label(434, 236, "RotateTile");
  Label(14, 436, "RotateZoomTile");
  Label(334, 436, "RowZoomTile");
  f.values = Format("angle %d (%.0f deg/s), zoom %.2f, row zoom %.2f, tint %.2f", angle, speed, zoom, zx, tint);
  f.log = Format("angle=%d zoom=%.9g zx=%.9g zy=%.9g tint=%.9g", angle, zoom, zx, zy, tint);
}

}  // namespace

extern const Scene RotationScene = {"rotation", "Rotation and zoom", "回転と拡大縮小", Draw};

}  // namespace tour
