// The nine clip wipes: each kind opens the landscape by day over the same
// landscape at night and closes it again by moving the clip rectangle. The
// main parameter is the speed.
#include <algorithm>

#include "om/om.h"
#include "tour.h"

namespace tour {
namespace {

struct Run {
  int32_t kind = 0;
  int32_t phase = 0;  // 0 start opening, 1 opening, 2 start closing, 3 closing
  float hold = 0.0f;
};
Run Now;

void Draw(Frame& f) {
  const float speed = std::max(60.0f, 400.0f + 100.0f * static_cast<float>(f.adjust));
  if (f.t < 0.02f) Now = Run{};
  // Between two wipes the scene holds for a moment; Space stops the wipe too.
  const bool moving = f.t != Now.hold;
  if (Now.phase == 0 || Now.phase == 2) {
    if (Now.phase == 0) Now.kind = Now.kind % 9 + 1;
    omDraw::StartWipe(Now.phase == 2 ? 1 : 0, Now.kind, speed, 40);
    ++Now.phase;
  } else if (moving && omDraw::StepWipe() == 0) {
    Now.phase = (Now.phase + 1) % 4;
  }
  Now.hold = f.t;
  // The night under the day: the wipe's clip rectangle is put aside while the
  // night is drawn whole, then the day is drawn through it.
  const win::RECT clip = ClipRect;
  omDraw::SetClipRect(0, 0, 640, 480);
  omDraw::DrawOpaque(0, 0, Pics.night, 0, 0, 640, 480);
  omDraw::SetClipRect(clip.left, clip.top, clip.right, clip.bottom);
  omDraw::DrawOpaque(0, 0, Pics.photo, 0, 0, 640, 480);
  f.values = Format("kind %d %s, %.0f pixels/s", Now.kind, Now.phase < 2 ? "opening" : "closing", speed);
  f.log = Format("kind=%d clip=%d,%d,%d,%d", Now.kind, ClipRect.left, ClipRect.top, ClipRect.right, ClipRect.bottom);
}

}  // namespace

extern const Scene WipeScene = {"wipes", "Clip wipes", "クリップワイプ", Draw};

}  // namespace tour
