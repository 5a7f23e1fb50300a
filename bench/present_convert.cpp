// The window present's conversion and integer scaling of one 640 x 480 frame
// into a 32-bit window image, at scales 1 to 4, against memcpy of the bytes it
// writes; and, for comparison, SDL's own scaled converting copy (what SDL's
// software renderer does with the same picture).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_support.h"
#include "ddraw/convert.h"

namespace {

using bench::Height;
using bench::Width;

// The first factor is a size_t, so the whole product is computed in that type: 1228800 bytes at
// scale 1, sixteen times as many at scale 4.
size_t ImageBytes(int32_t scale) { return static_cast<size_t>(Width) * Height * 4 * scale * scale; }

std::vector<uint16_t> Picture() {
  std::vector<uint16_t> p(static_cast<size_t>(Width) * Height);
  // The fixed start value gives the same picture on every call, so both converters here work on
  // equal input.
  uint32_t v = 12345;
  for (uint16_t& x : p) {
    v = v * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so the pixel is taken from bit
    // 13 upwards.
    x = static_cast<uint16_t>(v >> 13);
  }
  return p;
}

void PresentConvert(benchmark::State& state) {
  const int32_t scale = static_cast<int32_t>(state.range(0));
  const std::vector<uint16_t> from = Picture();
  std::vector<uint32_t> to(ImageBytes(scale) / 4);
  // The image only points into from, which therefore has to outlive the loop; its row length is in
  // bytes, 1280 for 640 pixels.
  const plat::convert::Image image{reinterpret_cast<const uint8_t*>(from.data()), Width * 2, Width, Height};
  for (auto _ : state) {
    // The destination row length is in bytes too, 5120 at scale 2, and leaves no gap between rows.
    plat::convert::ConvertScaled(plat::convert::Source::Rgb565, image, {}, reinterpret_cast<uint8_t*>(to.data()),
                                 int64_t{Width} * scale * 4, scale);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ImageBytes(scale)));
}
BENCHMARK(PresentConvert)->ArgName("scale")->DenseRange(1, 4);

void SdlScaledCopy(benchmark::State& state) {
  const int32_t scale = static_cast<int32_t>(state.range(0));
  std::vector<uint16_t> from = Picture();
  // SDL uses the pixels of from in place and does not free them, so the vector must live until src
  // has been freed.
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(from.data(), Width, Height, 16, Width * 2,
                                                        SDL_PIXELFORMAT_RGB565);
  // This SDL format takes 32 bits a pixel despite its name, so the blit has to convert as well as
  // scale.
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, Width * scale, Height * scale, 32, SDL_PIXELFORMAT_RGB888);
  if (!src || !dst) {
    // SDL_FreeSurface accepts null, so this covers either creation failing.
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
    return state.SkipWithError("SDL surfaces could not be made");
  }
  SDL_Rect rect{0, 0, Width * scale, Height * scale};
  for (auto _ : state) {
    SDL_BlitScaled(src, nullptr, dst, &rect);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(src);
  SDL_FreeSurface(dst);
}
BENCHMARK(SdlScaledCopy)->ArgName("scale")->DenseRange(1, 3);

// The loops rebuild the names that ArgName and DenseRange produce, such as PresentConvert/scale:2;
// their limits must follow the ranges above.
const bool Registered = [] {
  for (int32_t s = 1; s <= 4; ++s)
    bench::AddRatio("present conversion + scale " + std::to_string(s), "PresentConvert/scale:" + std::to_string(s),
                    ImageBytes(s));
  for (int32_t s = 1; s <= 3; ++s)
    bench::AddRatio("SDL scaled converting copy, scale " + std::to_string(s),
                    "SdlScaledCopy/scale:" + std::to_string(s), ImageBytes(s));
  return true;
}();

}  // namespace
