// SDL2_gfx on the peer workload it offers: rotation and zoom of the
// 256 x 256 sprite (rotozoomSurface without smoothing, which makes a new
// surface each call, then the blit onto the 640 x 480 RGB565 screen).
#include <SDL.h>
#include <SDL2_rotozoom.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_support.h"

namespace {

using bench::Height;
using bench::Width;

void RotateZoom(benchmark::State& state) {
  std::vector<uint16_t> sprite = bench::RandomPixels(256 * 256, 30, 4242);
  std::vector<uint16_t> screen = bench::RandomPixels(static_cast<size_t>(Width) * Height, 0, 11);
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(sprite.data(), 256, 256, 16, 512, SDL_PIXELFORMAT_RGB565);
  SDL_Surface* dest = SDL_CreateRGBSurfaceWithFormatFrom(screen.data(), Width, Height, 16, Width * 2,
                                                         SDL_PIXELFORMAT_RGB565);
  if (source && dest && SDL_SetColorKey(source, SDL_TRUE, 0) == 0) {
    for (auto _ : state) {
      SDL_Surface* turned = rotozoomSurface(source, 30.0, 1.5, SMOOTHING_OFF);
      if (!turned) {
        state.SkipWithError("rotozoomSurface failed");
        break;
      }
      SDL_Rect at{(Width - turned->w) / 2, (Height - turned->h) / 2, turned->w, turned->h};
      SDL_BlitSurface(turned, nullptr, dest, &at);
      SDL_FreeSurface(turned);
      benchmark::ClobberMemory();
    }
  } else {
    state.SkipWithError("SDL surfaces could not be made");
  }
  SDL_FreeSurface(source);
  SDL_FreeSurface(dest);
}

const bool Registered = [] {
  bench::AddPeer("rotozoom", "SDL2_gfx", RotateZoom);
  return true;
}();

}  // namespace
