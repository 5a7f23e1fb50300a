// Raster blits: bricks scrolling behind everything, the ball on a wave, in a
// mirror, stretched, in row blocks, interlaced and jittered, a band of bricks
// waving across the screen and a slot machine's reel on a turning drum. The main
// parameter is the wave's amplitude.
#include <algorithm>

#include "om/om.h"
#include "tour.h"

namespace tour {
namespace {

constexpr int32_t DrumX = 400, DrumY = 276;

void Draw(Frame& f) {
  // The animated blits keep their own phases and move them by the frame time
  // times their speed: paused, they get no speed.
  const float go = f.paused ? 0.0f : 1.0f;
  omDraw::DrawTiledScroll(-40.0f * go, 20.0f * go, Pics.texture, 0, 0, 256, 256);
  const int32_t o = Pics.sprite;
  const int32_t amplitude = std::clamp(12 + 4 * f.adjust, 0, 60);
  const int32_t mode = Cycle(f.t, 1.0f, 4);
  const int32_t blocks = 2 + Cycle(f.t, 0.7f, 7);
  const int32_t w = 64 + static_cast<int32_t>(120 * Wave(f.t, 4.0f)), h = 64 + static_cast<int32_t>(60 * Wave(f.t, 3.0f));
  const Point p[5] = {Panel(0), Panel(1), Panel(2), Panel(3), Panel(4)};
  omDraw::DrawWave(p[0].x + 16, p[0].y, amplitude, 2, 180.0f * go, o, 0, 0, 128, 128, 1);
  omDraw::DrawMirrored(p[1].x, p[1].y, mode, o, 0, 0, 128, 128);
  omDraw::DrawRowBlocks(p[2].x, p[2].y, blocks, o, 0, 0, 128, 128);
  omDraw::DrawInterlaced(p[3].x, p[3].y, 2, o, 0, 0, 128, 128);
  omDraw::DrawJitter(p[4].x, p[4].y, 1 + blocks / 2, o, 0, 0, 128, 128);
  omDraw::DrawWaveBand(230, 262, amplitude, 3, 120.0f * go, 10.0f * go, Pics.texture, 0, 0, 256, 32);
  omDraw::DrawStretchedKeyed(10, 280, o, 0, 0, 128, 128, w, h);
  // A slot machine's reel in its dark case: the symbols squeeze at the top and
  // bottom and swell in the middle as the drum turns.
  omDraw::FillRect(DrumX - 8, DrumY - 6, DrumX + 136, DrumY + 166, Raw(40, 32, 48));
  omDraw::DrawDrum(DrumX, DrumY, 0, 50.0f * go, Pics.reel, 0, 0, 128, 160);
  static const char* const Names[] = {"DrawWave", "DrawMirrored", "DrawRowBlocks", "DrawInterlaced", "DrawJitter"};
  Labels(Names, 5);
  Label(4, 440, "DrawStretchedKeyed");
  Label(DrumX + 136 + 4, DrumY + 148, "DrawDrum");
  static const char* const Modes[] = {"plain", "left-right", "upside down", "both"};
  f.values = Format("wave %d px, mirror %s, blocks %d rows, stretch %d x %d", amplitude, Modes[mode], blocks, w, h);
  f.log = Format("amplitude=%d mode=%d blocks=%d stretch=%d,%d drum=%d,%d", amplitude, mode, blocks, w, h, DrumX, DrumY);
}

}  // namespace

extern const Scene RasterScene = {"raster", "Raster blits", "ラスター効果", Draw};

}  // namespace tour
