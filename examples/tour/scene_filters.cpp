// Back-buffer filters: after the frame is drawn, regions of it are changed in
// place: a flame rising from the ball, a blur that fades, 2x and 4x zooms, a
// mosaic inside a moving disc and grain. The main parameter is the mosaic's
// block size.
#include <algorithm>
#include <cmath>

#include "om/om.h"
#include "tour.h"

namespace tour {
namespace {

// The flames keep what they drew: the landscape is drawn around their two
// regions, so each frame's rising step builds on the last.
constexpr win::RECT Flames[2] = {{20, 100, 190, 430}, {200, 100, 300, 300}};

void Draw(Frame& f) {
  // Not the transition's layers: they land after the frame, so one more frame is cleared.
  static bool covered = false;
  const bool clear = f.t < 0.02f || TransitionState.Step != 0 || covered;
  covered = TransitionState.Step != 0;
  if (clear)
    for (const win::RECT& r : Flames) omDraw::FillRect(r.left, r.top, r.right, r.bottom, 0);
  const int32_t photo = Pics.photo;
  omDraw::DrawOpaque(0, 0, photo, 0, 0, 640, 100);
  omDraw::DrawOpaque(0, 430, photo, 0, 430, 640, 480);
  omDraw::DrawOpaque(0, 100, photo, 0, 100, 20, 430);
  omDraw::DrawOpaque(190, 100, photo, 190, 100, 200, 430);
  omDraw::DrawOpaque(200, 300, photo, 200, 300, 640, 430);
  omDraw::DrawOpaque(300, 100, photo, 300, 100, 640, 300);
  omDraw::DrawKeyed(40, 300, Pics.sprite, 0, 0, 128, 128);
  omDraw::DrawKeyed(218, 236, Pics.glow, 0, 0, 64, 64);
  if (!f.paused) {  // each call moves the flames one row up
    omDraw::Flame(20, 100, 170, 330);
    omDraw::FlameCool(1, 0, 0, 200, 100, 100, 200);
  }
  omDraw::BlurFade(0, 0, 1, 320, 330, 100, 100);
  const int32_t dotted = Cycle(f.t, 1.5f, 2);
  const int32_t zx = 330 + static_cast<int32_t>(100 * Wave(f.t, 6.0f));
  omDraw::Zoom2(zx, 80, 60, 50, dotted);
  omDraw::Zoom4(500, 200, 30, 25, 0);
  const int32_t block = std::clamp(8 + 2 * f.adjust, 1, 40);
  const int32_t cx = 480 + static_cast<int32_t>(60 * std::cos(f.t)), cy = 380, radius = 60;
  omDraw::CircleMosaic(cx, cy, radius, block);
  const int32_t shift = Cycle(f.t, 2.0f, 4);
  omDraw::Grain(shift, 200, 330, 100, 100);
  omDraw::GrainChannels(1, 0, 1, 2, 440, 80, 40, 40);
  Label(24, 436, "Flame");
  Label(204, 306, "FlameCool");
  Label(324, 436, "BlurFade");
  Label(zx, 186, "Zoom2");
  Label(504, 306, "Zoom4");
  Label(204, 436, "Grain");
  f.values = Format("mosaic blocks %d, zoom %s, grain shift %d", block, dotted ? "dotted" : "solid", shift);
  f.log = Format("zoom2=%d,80,60,50,%d zoom4=500,200,30,25 mosaic=%d,%d,%d,%d grain=%d,200,330,100,100", zx, dotted, cx,
                 cy, radius, block, shift);
}

}  // namespace

extern const Scene FilterScene = {"filters", "Back-buffer filters", "画面フィルタ", Draw};

}  // namespace tour
