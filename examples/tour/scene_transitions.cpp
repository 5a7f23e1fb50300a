// The thirteen screen transitions: kind 0 lays the tile strip, kinds 1 to 12
// lay the cover card (object 1) in rows, bands, slides, halves and wipes.
// Every 0.6 s the scene covers itself with the next kind and then reveals
// itself again; the main parameter is the band count.
#include <algorithm>

#include "om/om.h"
#include "tour.h"

namespace tour {
namespace {

const char* const KindNames[13] = {"tiles",         "rows",          "bands",        "jittered rows", "jittered bands",
                                   "slide up",      "slide down",    "slide left",   "slide right",   "split rows",
                                   "split columns", "wipe from left", "wipe from right"};

struct Demo {
  int32_t cycle = -1;
  bool covering = false;
  int32_t kind = 0, bands = 8;
};
Demo Now;

void Draw(Frame& f) {
  Backdrop();
  const int32_t cycle = static_cast<int32_t>(f.t / 0.6f);
  if (cycle < Now.cycle) Now.cycle = -1;  // the scene was entered again
  if (Now.covering && TransitionState.Step == 0) {
    Now.covering = false;
    omDraw::BeginTransitionIn();
  } else if (cycle != Now.cycle && TransitionState.Step == 0 && !Now.covering) {
    Now.cycle = cycle;
    Now.kind = cycle % 13;
    Now.bands = std::clamp(2 + cycle % 7 + f.adjust, 1, 16);
    TransitionState.Kind = Now.kind;
    TransitionState.Bands = Now.bands;
    FrameState.NextScene = FrameState.CurrentScene;
    omDraw::DrawOpaqueToObject(1, 0, 0, Pics.cover, 0, 0, 640, 480);
    omDraw::BeginTransitionOut();
    Now.covering = true;
  }
  f.values = Format("kind %d (%s), bands %d, step %d", Now.kind, KindNames[Now.kind], Now.bands,
                    TransitionState.Step);
  f.log = Format("kind=%d bands=%d", Now.kind, Now.bands);
}

}  // namespace

extern const Scene TransitionScene = {"transitions", "Screen transitions", "画面切り替え効果", Draw};

}  // namespace tour
