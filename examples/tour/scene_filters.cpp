// Back-buffer filters: after the frame is drawn, regions of it are changed in
// place: a bonfire and rising puffs of flame, a blur that fades blue, 2x and 4x zooms
// of a detailed badge, a mosaic inside a moving disc and grain. The main
// parameter is the mosaic's block size.
#include <algorithm>
#include <cmath>

#include "om/om.h"
#include "tour.h"

namespace tour {
namespace {

// The flames keep what they drew: the landscape is drawn around their two
// regions, so each frame's rising step builds on the last. Each frame lays new
// heat along the bottom rows; the flames lift it a row, blurring and cooling it.
constexpr win::RECT Fire = {16, 230, 176, 430}, Puffs = {192, 170, 288, 310};
constexpr int32_t BlurPasses = 3;

uint32_t Noise() {  // the tour's own generator: the same pictures every run
  static uint32_t seed = 12345;
  seed = seed * 1103515245u + 12345u;
  return (seed >> 16) & 0x7FFF;
}

// Fire colours: white-hot, yellow, orange, deep orange; each has less green than
// red, so cooling takes green to 0 first and the colours pass through red to black.
// `density` is the share of lit segments in percent at the middle of a tongue:
// the segments gather in clusters every 69 pixels, `tongues` is where they start.
void Heat(const win::RECT& r, int32_t density, int32_t width, float tongues) {
  const uint16_t colours[4] = {Raw(255, 248, 160), Raw(255, 200, 40), Raw(255, 136, 16), Raw(232, 88, 0)};
  for (int32_t x = r.left; x < r.right; x += width) {
    const uint32_t n = Noise();
    const float cluster = 0.5f + 0.5f * std::sin(static_cast<float>(x) / 11.0f + tongues);
    const float share = static_cast<float>(density) * (0.35f + 0.65f * cluster);
    const bool lit = static_cast<float>(n % 100) < share;
    omDraw::FillRect(x, r.bottom - 3, std::min(x + width, static_cast<int32_t>(r.right)), r.bottom,
                     lit ? colours[(n >> 8) % 4] : uint16_t{0});
  }
}

void Draw(Frame& f) {
  // Not the transition's layers: they land after the frame, so one more frame is cleared.
  static bool covered = false;
  const bool clear = f.t < 0.02f || TransitionState.Step != 0 || covered;
  covered = TransitionState.Step != 0;
  static int32_t burning = 0;  // rising steps since the flames were cleared
  if (clear) {
    for (const win::RECT& r : {Fire, Puffs}) omDraw::FillRect(r.left, r.top, r.right, r.bottom, 0);
    burning = 0;
  }
  const int32_t photo = Pics.photo;
  omDraw::DrawOpaque(0, 0, photo, 0, 0, 640, 100);
  omDraw::DrawOpaque(0, 430, photo, 0, 430, 640, 480);
  omDraw::DrawOpaque(0, 100, photo, 0, 100, 16, 430);
  omDraw::DrawOpaque(16, 100, photo, 16, 100, 192, 230);
  omDraw::DrawOpaque(176, 230, photo, 176, 230, 192, 430);
  omDraw::DrawOpaque(192, 100, photo, 192, 100, 288, 170);
  omDraw::DrawOpaque(192, 310, photo, 192, 310, 288, 430);
  omDraw::DrawOpaque(288, 100, photo, 288, 100, 640, 430);
  if (!f.paused) {  // each call moves the flames one row up
    ++burning;
    Heat(Fire, 95, 3, 1.0f + 2.3f * f.t);
    // The plain flame never cools: its heat comes in puffs, which rise and fray.
    // Each puff gathers at a place of its own.
    static int32_t puff = 0;
    static float place = 0.0f;
    puff = (puff + 1) % 14;
    if (puff == 0) place = static_cast<float>(Noise() % 628) / 100.0f;
    Heat(Puffs, puff < 5 ? 90 : 0, 3, place);
    // Red cools at a third of the rate of green and blue, so the flames go yellow, orange, red,
    // dark. The calls stop a row short of the region: the row below them, which they read, is heat too.
    static int32_t turn = 0;
    turn = (turn + 1) % 3;
    omDraw::FlameCool(turn == 0, 1, 1, Fire.left, Fire.top, Fire.right - Fire.left, Fire.bottom - Fire.top - 1);
    omDraw::Flame(Puffs.left, Puffs.top, Puffs.right - Puffs.left, Puffs.bottom - Puffs.top - 1);
  }
  // The badge's fine lines under the blur and the zooms.
  const int32_t e = Pics.emblem;
  omDraw::DrawOpaque(320, 330, e, 14, 14, 114, 114);
  for (int32_t i = 0; i < BlurPasses; ++i) omDraw::BlurFade(0, 0, 1, 320, 330, 100, 100);
  const int32_t dotted = Cycle(f.t, 1.5f, 2);
  const int32_t zx = 330 + static_cast<int32_t>(100 * Wave(f.t, 6.0f));
  omDraw::DrawOpaque(zx, 80, e, 30, 30, 90, 80);
  omDraw::Zoom2(zx, 80, 60, 50, dotted);
  omDraw::DrawOpaque(500, 200, e, 40, 4, 70, 29);
  omDraw::Zoom4(500, 200, 30, 25, 0);
  const int32_t block = std::clamp(8 + 2 * f.adjust, 1, 40);
  const int32_t cx = 480 + static_cast<int32_t>(60 * std::cos(f.t)), cy = 380, radius = 60;
  omDraw::CircleMosaic(cx, cy, radius, block);
  const int32_t shift = Cycle(f.t, 2.0f, 4);
  omDraw::Grain(shift, 200, 330, 100, 100);
  omDraw::GrainChannels(1, 0, 1, 2, 440, 80, 40, 40);
  Label(20, 436, "FlameCool");
  Label(196, 312, "Flame");
  Label(324, 436, "BlurFade");
  Label(zx, 186, "Zoom2");
  Label(504, 306, "Zoom4");
  Label(204, 436, "Grain");
  f.values = Format("mosaic blocks %d, zoom %s, grain shift %d", block, dotted ? "dotted" : "solid", shift);
  f.log = Format("zoom2=%d,80,60,50,%d zoom4=500,200,30,25 mosaic=%d,%d,%d,%d grain=%d,200,330,100,100 blur=%d "
                 "fire=%d,%d,%d,%d puffs=%d,%d,%d,%d burning=%d",
                 zx, dotted, cx, cy, radius, block, shift, BlurPasses, Fire.left, Fire.top, Fire.right, Fire.bottom,
                 Puffs.left, Puffs.top, Puffs.right, Puffs.bottom, burning);
}

}  // namespace

extern const Scene FilterScene = {"filters", "Back-buffer filters", "画面フィルタ", Draw};

}  // namespace tour
