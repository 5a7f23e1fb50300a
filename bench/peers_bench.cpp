// The floor beside each peer workload: a plain scalar loop on the same
// 640 x 480 5-6-5 pictures ("Peer/<workload>/scalar"). The rotation's floor is
// ScalarRotateZoomSprite (warp_bench.cpp); the peer libraries' own runs are in
// peers/, each built when its library is installed.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_support.h"

namespace {

using bench::Height;
using bench::Width;
constexpr size_t Pixels = static_cast<size_t>(Width) * Height;

void ScalarBlend(benchmark::State& state) {
  const std::vector<uint16_t> s = bench::RandomPixels(Pixels, 30, 7);
  std::vector<uint16_t> d = bench::RandomPixels(Pixels, 0, 11);
  for (auto _ : state) {
    // Shifting the whole pixel lets the low bit of one channel fall into the top bit of the next,
    // and 0x7BEF clears exactly those three bits. Each halved channel then fits twice into its
    // field, so the sum cannot carry across: 0xFFFF over 0xFFFF gives 0x7BEF + 0x7BEF = 0xF7DE.
    for (size_t i = 0; i < Pixels; ++i) d[i] = static_cast<uint16_t>(((s[i] >> 1) & 0x7BEF) + ((d[i] >> 1) & 0x7BEF));
    // Nothing reads d afterwards, so without these two calls the compiler could drop the stores.
    benchmark::DoNotOptimize(d.data());
    benchmark::ClobberMemory();
  }
}

void ScalarBoxBlur(benchmark::State& state) {
  const std::vector<uint16_t> s = bench::RandomPixels(Pixels, 0, 7);
  std::vector<uint16_t> d(Pixels);
  for (auto _ : state) {
    // The one-pixel border is left out so that the 3 x 3 window stays inside s; those pixels of d
    // keep their initial 0.
    for (int32_t y = 1; y + 1 < Height; ++y)
      for (int32_t x = 1; x + 1 < Width; ++x) {
        uint32_t r = 0, g = 0, b = 0;
        for (int32_t j = -1; j <= 1; ++j)
          for (int32_t i = -1; i <= 1; ++i) {
            const uint16_t p = s[static_cast<size_t>(y + j) * Width + x + i];
            r += p >> 11;
            g += (p >> 5) & 63;
            b += p & 31;
          }
        // Nine samples sum to at most 279 for red and blue and 567 for green, so the quotients end
        // at 31 and 63 and need no clamp.
        d[static_cast<size_t>(y) * Width + x] = static_cast<uint16_t>((r / 9) << 11 | (g / 9) << 5 | b / 9);
      }
    benchmark::DoNotOptimize(d.data());
    benchmark::ClobberMemory();
  }
}

void ScalarPresent2x(benchmark::State& state) {
  const std::vector<uint16_t> s = bench::RandomPixels(Pixels, 0, 7);
  std::vector<uint32_t> d(Pixels * 4);
  for (auto _ : state) {
    for (int32_t y = 0; y < Height; ++y) {
      // An output row is 2 * Width pixels and source row y fills output rows 2y and 2y + 1: y = 1
      // starts at 2560, which is row 2 of 1280 pixels.
      uint32_t* top = d.data() + static_cast<size_t>(2 * y) * 2 * Width;
      uint32_t* below = top + 2 * Width;
      for (int32_t x = 0; x < Width; ++x) {
        const uint32_t p = s[static_cast<size_t>(y) * Width + x];
        // Multiplying before dividing maps full intensity to exactly 255 and rounds the rest down:
        // red 16 becomes 4080 / 31 = 131.
        const uint32_t r = (p >> 11) * 255 / 31, g = ((p >> 5) & 63) * 255 / 63, b = (p & 31) * 255 / 31;
        const uint32_t v = r << 16 | g << 8 | b;
        top[2 * x] = top[2 * x + 1] = below[2 * x] = below[2 * x + 1] = v;
      }
    }
    benchmark::DoNotOptimize(d.data());
    benchmark::ClobberMemory();
  }
}

void ScalarTunnel(benchmark::State& state) {
  const std::vector<uint16_t> texture = bench::RandomPixels(256 * 256, 0, 7);
  const std::vector<uint16_t> index = bench::TunnelIndex();
  std::vector<uint16_t> d(Pixels);
  uint32_t t = 0;
  for (auto _ : state) {
    const auto offset = static_cast<uint16_t>((3 * t) << 8 | t);
    // The cast wraps the sum to 65536 values, the texture's exact size, so no bounds check is
    // needed: 0xFFFF + 0x0301 becomes 0x0300.
    for (size_t i = 0; i < Pixels; ++i) d[i] = texture[static_cast<uint16_t>(index[i] + offset)];
    ++t;
    benchmark::DoNotOptimize(d.data());
    benchmark::ClobberMemory();
  }
}

void ScalarKeyed(benchmark::State& state) {
  const std::vector<uint16_t> s = bench::RandomPixels(Pixels, 30, 7);
  std::vector<uint16_t> d = bench::RandomPixels(Pixels, 0, 11);
  for (auto _ : state) {
    for (size_t i = 0; i < Pixels; ++i)
      if (s[i] != 0) d[i] = s[i];
    benchmark::DoNotOptimize(d.data());
    benchmark::ClobberMemory();
  }
}

void ScalarFill(benchmark::State& state) {
  std::vector<uint16_t> d(Pixels);
  for (auto _ : state) {
    for (size_t i = 0; i < Pixels; ++i) d[i] = 0x1234;
    benchmark::DoNotOptimize(d.data());
    benchmark::ClobberMemory();
  }
}

const bool Registered = [] {
  bench::AddPeer("blend", "scalar", ScalarBlend);
  bench::AddPeer("boxblur", "scalar", ScalarBoxBlur);
  bench::AddPeer("present2x", "scalar", ScalarPresent2x);
  bench::AddPeer("tunnel", "scalar", ScalarTunnel);
  bench::AddPeer("keyed", "scalar", ScalarKeyed);
  bench::AddPeer("fill", "scalar", ScalarFill);
  // Both names come from BENCHMARK lines in warp_bench.cpp, so a rename there must be repeated
  // here.
  bench::AddRatio("peer rotozoom: scalar / framework", "ScalarRotateZoomSprite", "RotateZoomSprite");
  return true;
}();

}  // namespace
