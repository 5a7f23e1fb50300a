// Rotation and zoom, warps and the tunnel over a full 640 x 480 screen from a
// 640 x 480 object (30 % black, the transparent value), against memcpy of one
// screen (the bytes each workload writes), and the tunnel map's build time.
#include <benchmark/benchmark.h>

#include <functional>

#include "bench_support.h"
#include "om/om.h"

namespace {

using bench::Height;
using bench::Width;


// A screen and one painted full-screen object; 0 when the set-up failed.
int32_t Picture() {
  if (!bench::OpenScreen()) return 0;
  const int32_t n = omDraw::CreateObject(Width, Height, 2);
  if (n > 0) bench::PaintRandom(DrawObjectTable[n].surface, 30, 777);
  return n;
}

void Run(benchmark::State& state, const std::function<int32_t(int32_t)>& effect) {
  const int32_t obj = Picture();
  if (obj <= 0) return state.SkipWithError("set-up failed");
  if (effect(obj) != 1) return state.SkipWithError("the effect failed");
  for (auto _ : state) {
    effect(obj);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bench::ScreenBytes));
}

void RotateBlt30(benchmark::State& state) {
  Run(state, [](int32_t o) { return omDraw::RotateBlt(0, 0, Width, Height, 30, o, 0, 0, Width, Height); });
}
void RotateTile30(benchmark::State& state) {
  Run(state, [](int32_t o) { return omDraw::RotateTile(0, 0, Width, Height, 30, o, 0, 0, Width, Height); });
}
void RotateZoomBlt30(benchmark::State& state) {
  Run(state, [](int32_t o) { return omDraw::RotateZoomBlt(0, 0, Width, Height, 30, 1.3f, o, 0, 0, Width, Height); });
}
void RotateZoomTile30(benchmark::State& state) {
  Run(state, [](int32_t o) { return omDraw::RotateZoomTile(0, 0, Width, Height, 30, 1.3f, o, 0, 0, Width, Height); });
}
void RowZoomTile30(benchmark::State& state) {
  Run(state, [](int32_t o) {
    return omDraw::RowZoomTile(0, 0, Width, Height, 30, 1.0f, 0.002f, 1.0f, 0.001f, 0.9f, 0.8f, 0.7f, o, 0, 0, Width,
                               Height);
  });
}
BENCHMARK(RotateBlt30);
BENCHMARK(RotateTile30);
BENCHMARK(RotateZoomBlt30);
BENCHMARK(RotateZoomTile30);
BENCHMARK(RowZoomTile30);

void Ripple(benchmark::State& state) {
  const int32_t step = static_cast<int32_t>(state.range(0));
  Run(state, [step](int32_t o) { return omDraw::RippleBlt(0, 0, 12, 6, step, 1.0f, 0.0f, o, 0, 0, Width, Height); });
}
BENCHMARK(Ripple)->ArgName("step")->Arg(1)->Arg(2)->Arg(4);

void StretchRight(benchmark::State& state) {
  Run(state, [](int32_t o) { return omDraw::StretchEdge(0, 0, 0, 400, o, 0, 0, Width, Height); });
}
void StretchUp(benchmark::State& state) {
  Run(state, [](int32_t o) { return omDraw::StretchEdge(0, 0, 3, 100, o, 0, 0, Width, Height); });
}
void DisplaceByRed(benchmark::State& state) {
  Run(state, [](int32_t o) { return omDraw::DisplaceByRed(0, 0, 0.8f, o, 0, 0, Width, Height); });
}
BENCHMARK(StretchRight);
BENCHMARK(StretchUp);
BENCHMARK(DisplaceByRed);

// The full 640 x 480 grid from a 256 x 256 texture in the object, scrolling.
void DrawTunnel(benchmark::State& state) {
  const int32_t obj = Picture();
  if (obj <= 0) return state.SkipWithError("set-up failed");
  omDraw::BuildTunnelMap(256, 256, Width, Height, -1, -1, -1, 0, 0, 0);
  int32_t t = 0;
  for (auto _ : state) {
    omDraw::DrawTunnel(0, 0, t, 3 * t, obj);
    ++t;
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bench::ScreenBytes));
}
BENCHMARK(DrawTunnel);

void BuildTunnelMap(benchmark::State& state) {
  for (auto _ : state) {
    omDraw::BuildTunnelMap(256, 256, Width, Height, -1, -1, -1, 0, 0, 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BuildTunnelMap)->Unit(benchmark::kMillisecond);

const bool Registered = [] {
  bench::AddRatio("RotateBlt 30 degrees, full screen", "RotateBlt30", "Memcpy");
  bench::AddRatio("RotateTile 30 degrees", "RotateTile30", "Memcpy");
  bench::AddRatio("RotateZoomBlt 30 degrees, zoom 1.3", "RotateZoomBlt30", "Memcpy");
  bench::AddRatio("RotateZoomTile 30 degrees, zoom 1.3", "RotateZoomTile30", "Memcpy");
  bench::AddRatio("RowZoomTile 30 degrees, tinted", "RowZoomTile30", "Memcpy");
  for (int32_t step : {1, 2, 4})
    bench::AddRatio("RippleBlt step " + std::to_string(step), "Ripple/step:" + std::to_string(step), "Memcpy");
  bench::AddRatio("StretchEdge right (mode 0)", "StretchRight", "Memcpy");
  bench::AddRatio("StretchEdge up (mode 3)", "StretchUp", "Memcpy");
  bench::AddRatio("DisplaceByRed", "DisplaceByRed", "Memcpy");
  bench::AddRatio("DrawTunnel, 640 x 480 grid", "DrawTunnel", "Memcpy");
  return true;
}();

}  // namespace
