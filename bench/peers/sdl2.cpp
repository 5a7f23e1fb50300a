// SDL2's software surfaces on the peer workloads it offers: the 50 % blend
// (alpha modulation), the keyed copy (colour key), the fill and the 2 x
// present (SdlScaledCopy in present_convert.cpp). All 640 x 480 RGB565.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_support.h"

namespace {

using bench::Height;
using bench::Width;
constexpr size_t Pixels = static_cast<size_t>(Width) * Height;

// A source and a destination surface over random pixels; both null when SDL refuses.
struct Surfaces {
  std::vector<uint16_t> from = bench::RandomPixels(Pixels, 30, 7), to = bench::RandomPixels(Pixels, 0, 11);
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(from.data(), Width, Height, 16, Width * 2,
                                                           SDL_PIXELFORMAT_RGB565);
  SDL_Surface* dest = SDL_CreateRGBSurfaceWithFormatFrom(to.data(), Width, Height, 16, Width * 2, SDL_PIXELFORMAT_RGB565);
  Surfaces() = default;
  Surfaces(const Surfaces&) = delete;
  Surfaces& operator=(const Surfaces&) = delete;
  ~Surfaces() {
    SDL_FreeSurface(source);
    SDL_FreeSurface(dest);
  }
  bool Ok() const { return source && dest; }
};

void Blend(benchmark::State& state) {
  Surfaces s;
  if (!s.Ok() || SDL_SetSurfaceBlendMode(s.source, SDL_BLENDMODE_BLEND) != 0 || SDL_SetSurfaceAlphaMod(s.source, 128) != 0)
    return state.SkipWithError("SDL surfaces could not be made");
  for (auto _ : state) {
    SDL_BlitSurface(s.source, nullptr, s.dest, nullptr);
    benchmark::ClobberMemory();
  }
}

void Keyed(benchmark::State& state) {
  Surfaces s;
  if (!s.Ok() || SDL_SetColorKey(s.source, SDL_TRUE, 0) != 0) return state.SkipWithError("SDL surfaces could not be made");
  for (auto _ : state) {
    SDL_BlitSurface(s.source, nullptr, s.dest, nullptr);
    benchmark::ClobberMemory();
  }
}

void Fill(benchmark::State& state) {
  Surfaces s;
  if (!s.Ok()) return state.SkipWithError("SDL surfaces could not be made");
  for (auto _ : state) {
    SDL_FillRect(s.dest, nullptr, 0x1234);
    benchmark::ClobberMemory();
  }
}

const bool Registered = [] {
  bench::AddPeer("blend", "SDL2", Blend);
  bench::AddPeer("keyed", "SDL2", Keyed);
  bench::AddPeer("fill", "SDL2", Fill);
  bench::AddRatio("peer present2x: SDL2 / framework", "SdlScaledCopy/scale:2", "PresentConvert/scale:2");
  return true;
}();

}  // namespace
