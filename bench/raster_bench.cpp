// The raster blits and the back-buffer filters over a full 640 x 480 16-bit
// screen, from a 640 x 480 object with 30 % black (transparent) pixels,
// against memcpy of the bytes each one writes (the `Memcpy` benchmark of the
// same run: one screen).
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "bench_support.h"
#include "om/om.h"

namespace {

using bench::Height;
using bench::Width;

// A screen with the picture object, and the back buffer painted too (the filters work on it).
int32_t Setup() {
  if (!bench::OpenScreen()) return 0;
  const int32_t o = omDraw::CreateObject(Width, Height, 2);
  if (o <= 0) return 0;
  bench::PaintRandom(DrawObjectTable[o].surface, 30, 1);
  bench::PaintRandom(ScreenState.BackBuffer, 30, 2);
  omDraw::SetObjectKey(o, 0);
  FrameState.FrameSeconds = 1.0f / 60.0f;
  return o;
}

void Run(benchmark::State& state, const std::function<void(int32_t)>& draw) {
  const int32_t o = Setup();
  if (o <= 0) return state.SkipWithError("screen set-up failed");
  for (auto _ : state) {
    draw(o);
    benchmark::ClobberMemory();
  }
}

struct Workload {
  const char* name;
  std::function<void(int32_t)> draw;
  double writtenScreens;  // bytes written, in screens
};

const Workload Workloads[] = {
    {"Wave", [](int32_t o) { omDraw::DrawWave(0, 0, 10, 0, 90.0f, o, 0, 0, Width, Height, 1); }, 1.0},
    {"TiledScroll", [](int32_t o) { omDraw::DrawTiledScroll(-40.0f, 25.0f, o, 0, 0, Width, Height); }, 1.0},
    {"WaveScroll", [](int32_t o) { omDraw::DrawWaveScroll(0, 0, 10, 2, 90.0f, 30.0f, o, 0, 0, Width, Height); }, 1.0},
    {"WaveBand", [](int32_t o) { omDraw::DrawWaveBand(0, Height, 10, 2, 90.0f, 30.0f, o, 0, 0, Width, Height); }, 1.0},
    {"RowBlocks", [](int32_t o) { omDraw::DrawRowBlocks(0, 0, 4, o, 0, 0, Width, Height); }, 1.0},
    {"Interlaced", [](int32_t o) { omDraw::DrawInterlaced(0, 0, 2, o, 0, 0, Width, Height); }, 0.5},
    {"Jitter", [](int32_t o) { omDraw::DrawJitter(0, 0, 4, o, 0, 0, Width, Height); }, 1.0},
    {"Drum", [](int32_t o) { omDraw::DrawDrum(0, 0, 1, 60.0f, o, 0, 0, Width, Height); }, 1.0},
    {"StretchedKeyed", [](int32_t o) { omDraw::DrawStretchedKeyed(0, 0, o, 0, 0, Width / 2, Height / 2, Width, Height); }, 1.0},
    {"Stretched", [](int32_t o) { omDraw::DrawStretched(0, 0, o, 0, 0, Width / 2, Height / 2, Width, Height); }, 1.0},
    {"StretchedKeyedGdi",
     [](int32_t o) {
       ScreenState.CanStretch = 0;
       omDraw::DrawStretchedKeyed(0, 0, o, 0, 0, Width / 2, Height / 2, Width, Height);
     },
     2.0},  // the work object, then the screen
    {"Mirrored", [](int32_t o) { omDraw::DrawMirrored(0, 0, 3, o, 0, 0, Width, Height); }, 1.0},
    {"Flame", [](int32_t) { omDraw::Flame(0, 0, Width, Height); }, 1.0},
    {"FlameCool", [](int32_t) { omDraw::FlameCool(1, 0, 1, 0, 0, Width, Height); }, 1.0},
    {"Blur", [](int32_t) { omDraw::Blur(0, 0, Width, Height); }, 1.0},
    {"BlurFade", [](int32_t) { omDraw::BlurFade(1, 1, 0, 0, 0, Width, Height); }, 1.0},
    {"Grain", [](int32_t) { omDraw::Grain(1, 0, 0, Width, Height); }, 1.0},
    {"GrainChannels", [](int32_t) { omDraw::GrainChannels(1, 0, 1, 2, 0, 0, Width, Height); }, 1.0},
    {"Zoom2", [](int32_t) { omDraw::Zoom2(0, 0, Width / 2, Height / 2, 0); }, 2.0},  // work object, then screen
    {"Zoom4", [](int32_t) { omDraw::Zoom4(0, 0, Width / 4, Height / 4, 0); }, 2.0},
    {"CircleMosaic", [](int32_t) { omDraw::CircleMosaic(Width / 2, Height / 2, Height / 2, 8); }, 0.785 * 0.75},
};

const bool Registered = [] {
  for (const Workload& w : Workloads) {
    const std::string name = std::string("Raster/") + w.name;
    benchmark::RegisterBenchmark(name.c_str(), [&w](benchmark::State& s) { Run(s, w.draw); });
    bench::AddRatio(std::string("raster: ") + w.name, name, "Memcpy", 1.0 / w.writtenScreens);
  }
  return true;
}();

}  // namespace
