// Rotation and zoom, warps and the tunnel over a full 640 x 480 screen from a
// 640 x 480 object (30 % black, the transparent value), against memcpy of one
// screen (the bytes each workload writes), and the tunnel map's build time.
#include <benchmark/benchmark.h>

#include <cmath>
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
  // A failed CreateObject is handed on as it came, so callers have to test for <= 0 and not just
  // for 0.
  return n;
}

void Run(benchmark::State& state, const std::function<int32_t(int32_t)>& effect) {
  const int32_t obj = Picture();
  if (obj <= 0) return state.SkipWithError("set-up failed");
  // One untimed call checks that the effect works with these arguments, because the loop ignores
  // the result and a call that returned early would look very fast.
  if (effect(obj) != 1) return state.SkipWithError("the effect failed");
  for (auto _ : state) {
    effect(obj);
    benchmark::ClobberMemory();
  }
  // One full screen is counted per iteration, whatever the effect really wrote.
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

// The 30 degree, 1.5 times zoomed 256 x 256 sprite in the middle of the
// screen, and a plain scalar 16.16 nearest-neighbour loop over the same
// rectangle and sprite (every destination pixel mapped back, kept where it
// lands inside and is not 0): the floor a rotation kernel must beat. Both
// report time per covered pixel (those landing inside the sprite).
constexpr int32_t SpriteSide = 256;
constexpr float SpriteZoom = 1.5f;

// Side, share of black and seed are the numbers peers/sdl2_gfx.cpp uses for its sprite; change
// them together to keep the runs comparable.
int32_t SpritePicture() {
  if (!bench::OpenScreen()) return 0;
  const int32_t n = omDraw::CreateObject(SpriteSide, SpriteSide, 2);
  if (n > 0) bench::PaintRandom(DrawObjectTable[n].surface, 30, 4242);
  return n;
}

// u0 and v0 are the sprite position of screen pixel (0, 0). One pixel to the right adds du and dv,
// one row down adds duRow and dvRow.
struct Fixed1616 {
  int32_t du, dv, u0, v0, duRow, dvRow;  // 16.16 source steps along a row and down the rows
};
// This is the inverse mapping, from screen to sprite, so the zoom divides: at 1.5 a screen pixel
// moves 65536 / 1.5 = 43690.67, two thirds of a texel. Turned by 30 degrees that makes du 37837
// and dv -21845. The start values are chosen so that screen centre (320, 240) lands on sprite
// centre (128, 128), which puts pixel (0, 0) near (-136.8, 96.1), outside the sprite.
Fixed1616 SpriteWalk() {
  const double a = 30.0 * 3.14159265358979323846 / 180.0, k = 65536.0 / SpriteZoom;
  const double c = std::cos(a) * k, s = std::sin(a) * k;
  const double cx = Width / 2.0, cy = Height / 2.0, centre = SpriteSide / 2.0 * 65536.0;
  return {static_cast<int32_t>(c), static_cast<int32_t>(-s), static_cast<int32_t>(centre - cx * c - cy * s),
          static_cast<int32_t>(centre + cx * s - cy * c), static_cast<int32_t>(s), static_cast<int32_t>(c)};
}

// Walks the screen as ScalarRotateZoomSprite does, but counts black texels too. The turned 384 x
// 384 square is about 524 rows high, so two corners fall off the screen and the count stays below
// 147456.
int64_t CoveredPixels() {
  const Fixed1616 f = SpriteWalk();
  int64_t n = 0;
  for (int32_t y = 0; y < Height; ++y)
    for (int32_t x = 0; x < Width; ++x) {
      const int32_t u = f.u0 + y * f.duRow + x * f.du, v = f.v0 + y * f.dvRow + x * f.dv;
      // The shift rounds down, so -0.5 becomes -1 and not 0. As unsigned, a negative value turns
      // huge, and one comparison tests both ends of the range.
      n += static_cast<uint32_t>(u >> 16) < SpriteSide && static_cast<uint32_t>(v >> 16) < SpriteSide;
    }
  return n;
}

void PerCoveredPixel(benchmark::State& state) {
  // The flags multiply the value by the iterations, divide by the time and invert the result,
  // which leaves time per pixel; the factor 1e-9 turns seconds into nanoseconds. With 100000
  // pixels and 1 ms per iteration: 0.0001 / 0.001 = 0.1, inverted 10 ns.
  state.counters["ns_per_px"] = benchmark::Counter(static_cast<double>(CoveredPixels()) * 1e-9,
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void RotateZoomSprite(benchmark::State& state) {
  const int32_t obj = SpritePicture();
  if (obj <= 0) return state.SkipWithError("set-up failed");
  auto draw = [obj] { return omDraw::RotateZoomBlt(0, 0, Width, Height, 30, SpriteZoom, obj, 0, 0, SpriteSide, SpriteSide); };
  // The untimed trial catches a failing call, whose result the loop would not notice.
  if (draw() != 1) return state.SkipWithError("the rotation failed");
  for (auto _ : state) {
    draw();
    benchmark::ClobberMemory();
  }
  PerCoveredPixel(state);
}
BENCHMARK(RotateZoomSprite);

void ScalarRotateZoomSprite(benchmark::State& state) {
  const int32_t obj = SpritePicture();
  if (obj <= 0) return state.SkipWithError("set-up failed");
  win::IDirectDrawSurface* from = DrawObjectTable[obj].surface;
  win::IDirectDrawSurface* to = ScreenState.BackBuffer;
  win::DDSURFACEDESC s, d;
  // Both locks are held across all iterations, so locking is not part of the measured time.
  if (from->Lock(nullptr, &s, win::DDLOCK_WAIT, nullptr) != win::DD_OK) return state.SkipWithError("lock failed");
  if (to->Lock(nullptr, &d, win::DDLOCK_WAIT, nullptr) != win::DD_OK) {
    // The source is already locked here and has to be released before leaving.
    from->Unlock(s.lpSurface);
    return state.SkipWithError("lock failed");
  }
  const Fixed1616 f = SpriteWalk();
  const auto* src = static_cast<const uint16_t*>(s.lpSurface);
  // The pitch is in bytes and may exceed the 512 that 256 pixels need, so rows are stepped by it
  // and not by SpriteSide.
  const int32_t srcRow = s.lPitch / 2;
  for (auto _ : state) {
    for (int32_t y = 0; y < Height; ++y) {
      // The row address is worked out in bytes for the same reason, and only then treated as
      // 16-bit pixels.
      auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(d.lpSurface) + static_cast<std::ptrdiff_t>(y) * d.lPitch);
      // Each row starts afresh from u0 and v0, so it visits the very positions CoveredPixels
      // counts.
      int32_t u = f.u0 + y * f.duRow, v = f.v0 + y * f.dvRow;
      for (int32_t x = 0; x < Width; ++x, u += f.du, v += f.dv) {
        // The range test has to come before the read, since many screen pixels map outside the
        // sprite and would index beyond its memory.
        const auto su = static_cast<uint32_t>(u >> 16), sv = static_cast<uint32_t>(v >> 16);
        if (su < SpriteSide && sv < SpriteSide)
          if (const uint16_t p = src[sv * srcRow + su]; p != 0) row[x] = p;
      }
    }
    benchmark::ClobberMemory();
  }
  // The pointers from Lock are valid only until here, so the unlocks must stay behind the loop.
  to->Unlock(d.lpSurface);
  from->Unlock(s.lpSurface);
  PerCoveredPixel(state);
}
BENCHMARK(ScalarRotateZoomSprite);

void Ripple(benchmark::State& state) {
  const int32_t step = static_cast<int32_t>(state.range(0));
  Run(state, [step](int32_t o) { return omDraw::RippleBlt(0, 0, 12, 6, step, 1.0f, 0.0f, o, 0, 0, Width, Height); });
}
// Each Arg becomes part of the benchmark's name, as in Ripple/step:2, which the ratios at the end
// build again.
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
  // The map is built once before the loop, which keeps its cost out of the frame times;
  // BuildTunnelMap below measures it with the same arguments.
  omDraw::BuildTunnelMap(256, 256, Width, Height, -1, -1, -1, 0, 0, 0);
  int32_t t = 0;
  for (auto _ : state) {
    // The offsets grow by 1 and 3 per frame, the same steps ScalarTunnel in peers_bench.cpp takes.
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
  // The sprite covers less than half of the screen, so it is compared with the scalar loop over
  // the same pixels and not with a full-screen copy.
  bench::AddRatio("RotateZoomBlt of a 256 x 256 sprite, 30 degrees, zoom 1.5", "RotateZoomSprite",
                  "ScalarRotateZoomSprite");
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
