// The blends, fades, light and colour effects, neighbourhood filters and glow
// over a full 640 x 480 16-bit screen from a 640 x 480 object with 30 %
// transparent pixels, against memcpy of the same bytes (Memcpy, display_blits.cpp).
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "om/om.h"

namespace {

using bench::Height;
using bench::Width;


using Effect = std::function<int32_t(int32_t object)>;

// The screen is opened before the object is created, because OpenScreen clears DrawObjectTable.
// Every call builds its own screen and pictures, so random interleaving cannot carry state from
// one effect into another.
void Run(benchmark::State& state, const Effect& effect) {
  if (!bench::OpenScreen()) return state.SkipWithError("screen set-up failed");
  const int32_t object = omDraw::CreateObject(Width, Height, 2);
  if (object <= 0) return state.SkipWithError("object set-up failed");
  bench::PaintRandom(DrawObjectTable[object].surface, 30, 7);
  // The back buffer gets no zero pixels and is painted once, outside the timed loop; later passes
  // run over whatever the earlier ones left there.
  bench::PaintRandom(ScreenState.BackBuffer, 0, 11);
  // This untimed call checks that the effect accepts its arguments, 1 being success, since results
  // inside the loop are ignored. It also keeps any first-use work out of the measurement.
  if (effect(object) != 1) return state.SkipWithError("effect failed");
  for (auto _ : state) {
    effect(object);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bench::ScreenBytes));
}

// name is appended to "Effect/" to form the benchmark's name, while label only appears in the
// ratio table. PeerWorkloads refers to "Effect/HalfBlend" and "Effect/BoxBlur/3", so renaming
// either entry here silently drops the peer ratios that depend on it.
struct Workload {
  std::string name, label;
  Effect effect;
};

// The initialiser runs before main, which is what gets the effects registered in time for
// RunSpecifiedBenchmarks.
const bool Registered = [] {
  using namespace omDraw;
  const int32_t w = Width, h = Height;
  const std::vector<Workload> all = {
      {"HalfBlend", "half blend", [=](int32_t o) { return HalfBlend(0, 0, o, 0, 0, w, h); }},
      {"AlphaBlend", "alpha blend (float)", [=](int32_t o) { return AlphaBlend(0, 0, 0.3f, o, 0, 0, w, h); }},
      // 0.05 needs more bits than the whole-number path holds: the double-precision loop.
      {"AlphaBlendFine", "alpha blend, a = 0.05 (double path)",
       [=](int32_t o) { return AlphaBlend(0, 0, 0.05f, o, 0, 0, w, h); }},
      {"AlphaBlendRGB", "alpha blend per channel (float)",
       [=](int32_t o) { return AlphaBlendRGB(0, 0, 0.2f, 0.5f, 0.8f, o, 0, 0, w, h); }},
      {"AlphaGradientAcross", "alpha gradient along rows (float)",
       [=](int32_t o) { return AlphaGradient(0, 0, 0.1f, 0.2f, 0.3f, 0, 100, 4, o, 0, 0, w, h); }},
      {"AlphaGradientDown", "alpha gradient down columns (float)",
       [=](int32_t o) { return AlphaGradient(0, 0, 0.1f, 0.2f, 0.3f, 1, 100, 4, o, 0, 0, w, h); }},
      {"FadeBlend", "fade (table)", [=](int32_t o) { return FadeBlend(0, 0, 13, o, 0, 0, w, h); }},
      {"FadeBlendRGB", "fade per channel (table)",
       [=](int32_t o) { return FadeBlendRGB(0, 0, 5, 15, 25, o, 0, 0, w, h); }},
      {"FadeGradientAcross", "fade gradient along rows (table)",
       [=](int32_t o) { return FadeGradient(0, 0, 5, 15, 25, 0, 100, 4, o, 0, 0, w, h); }},
      {"FadeGradientDown", "fade gradient down columns (table)",
       [=](int32_t o) { return FadeGradient(0, 0, 5, 15, 25, 1, 100, 4, o, 0, 0, w, h); }},
      {"AddBlend", "add (table)", [=](int32_t o) { return AddBlend(0, 0, o, 0, 0, w, h); }},
      {"AddBlendLevel", "add with level (table)", [=](int32_t o) { return AddBlendLevel(0, 0, 0.6f, o, 0, 0, w, h); }},
      {"SubBlend", "subtract (table)", [=](int32_t o) { return SubBlend(0, 0, o, 0, 0, w, h); }},
      {"MaskChannels", "mask channels", [=](int32_t o) { return MaskChannels(0, 0, 1, 0, 1, o, 0, 0, w, h); }},
      {"ScaleBright", "scale brightness (float)", [=](int32_t o) { return ScaleBright(0, 0, 0.7f, o, 0, 0, w, h); }},
      {"ScaleBrightRGB", "scale brightness per channel (float)",
       [=](int32_t o) { return ScaleBrightRGB(0, 0, 0.7f, 0.4f, 0.9f, o, 0, 0, w, h); }},
      {"Darken", "darken (table)", [=](int32_t o) { return Darken(0, 0, 20, o, 0, 0, w, h); }},
      {"DarkenRGB", "darken per channel (table)", [=](int32_t o) { return DarkenRGB(0, 0, 10, 20, 30, o, 0, 0, w, h); }},
      {"GreyBlt", "grey (table)", [=](int32_t o) { return GreyBlt(0, 0, o, 0, 0, w, h); }},
      {"SmoothEdges", "smooth edges", [=](int32_t o) { return SmoothEdges(0, 0, o, 0, 0, w, h); }},
      {"BoxBlur/2", "box blur n = 2", [=](int32_t o) { return BoxBlur(0, 0, 2, o, 0, 0, w, h); }},
      {"BoxBlur/3", "box blur n = 3", [=](int32_t o) { return BoxBlur(0, 0, 3, o, 0, 0, w, h); }},
      {"BoxBlur/9", "box blur n = 9", [=](int32_t o) { return BoxBlur(0, 0, 9, o, 0, 0, w, h); }},
      {"GlowRays", "glow rays, 8 directions, shifts 2", [=](int32_t o) { return GlowRays(0, 0, 2, 2, 2, 0xFF, 1, o, 0, 0, w, h); }},
  };
  for (const Workload& e : all) {
    const std::string name = "Effect/" + e.name;
    // The effect is copied into the closure because the list is destroyed when this initialiser
    // returns, long before the benchmark runs.
    benchmark::RegisterBenchmark(name.c_str(), [effect = e.effect](benchmark::State& s) { Run(s, effect); });
    // This picks the overload that takes a baseline by name, so nothing is registered for it here.
    // A filter such as --benchmark_filter=Effect leaves Memcpy out, and then no effect ratio is
    // printed.
    bench::AddRatio(e.label, name, "Memcpy");
  }
  return true;
}();

}  // namespace
