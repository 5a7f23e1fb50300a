// The software display's blits against memcpy of the bytes they write: fill, opaque
// and keyed full-screen copies, the practice game's frame workload, keyed
// rectangles of many row lengths (short rows take a different path from long
// ones) and the present.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_support.h"
#include "om/om.h"

namespace {

using bench::Height;
using bench::ScreenBytes;
using bench::Width;

constexpr int32_t Tile = 30;
constexpr int32_t TileColumns = 10;

// A full-screen picture and a strip of ten tiles, both keyed on black.
struct Pictures {
  int32_t screen = 0, tiles = 0;
  bool ok = false;
};
Pictures MakePictures(uint32_t keyPercent) {
  Pictures p;
  if (!bench::OpenScreen()) return p;
  p.screen = omDraw::CreateObject(Width, Height, 2);
  p.tiles = omDraw::CreateObject(Tile * TileColumns, Tile, 2);
  if (p.screen <= 0 || p.tiles <= 0) return p;
  bench::PaintRandom(DrawObjectTable[p.screen].surface, keyPercent, 1);
  bench::PaintRandom(DrawObjectTable[p.tiles].surface, keyPercent, 2);
  p.ok = omDraw::SetObjectKey(p.screen, 0) == win::DD_OK && omDraw::SetObjectKey(p.tiles, 0) == win::DD_OK;
  return p;
}

// memcpy of one 640 x 480 x 2-byte screen, by name, for ratios that name their
// baseline (bench::AddRatio with a byte count registers its own).
void Memcpy(benchmark::State& state) {
  std::vector<uint8_t> from(ScreenBytes, 0x5A), to(ScreenBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), ScreenBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ScreenBytes));
}
BENCHMARK(Memcpy);

void ClearScreen(benchmark::State& state) {
  if (!bench::OpenScreen()) return state.SkipWithError("screen set-up failed");
  for (auto _ : state) {
    omDraw::ClearScreen();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ScreenBytes));
}
BENCHMARK(ClearScreen);

// A colour whose two bytes differ, so it cannot become a memset.
void FillColour(benchmark::State& state) {
  if (!bench::OpenScreen()) return state.SkipWithError("screen set-up failed");
  for (auto _ : state) {
    omDraw::FillRect(0, 0, Width, Height, 0x1234);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ScreenBytes));
}
BENCHMARK(FillColour);

void DrawOpaque(benchmark::State& state) {
  const Pictures p = MakePictures(30);
  if (!p.ok) return state.SkipWithError("picture set-up failed");
  if (omDraw::DrawOpaque(0, 0, p.screen, 0, 0, Width, Height) != win::DD_OK)
    return state.SkipWithError("opaque blit failed");
  for (auto _ : state) {
    omDraw::DrawOpaque(0, 0, p.screen, 0, 0, Width, Height);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ScreenBytes));
}
BENCHMARK(DrawOpaque);

void DrawKeyed(benchmark::State& state) {
  const Pictures p = MakePictures(30);
  if (!p.ok) return state.SkipWithError("picture set-up failed");
  if (omDraw::DrawKeyed(0, 0, p.screen, 0, 0, Width, Height) != win::DD_OK)
    return state.SkipWithError("keyed blit failed");
  for (auto _ : state) {
    omDraw::DrawKeyed(0, 0, p.screen, 0, 0, Width, Height);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ScreenBytes));
}
BENCHMARK(DrawKeyed);

// The practice game's frame without its logic: clear, keyed background, the
// 8 x 12 board and the falling piece's 3 x 3 cells (96 + 9 keyed tiles), the mouse box.
void PracticeFrame(benchmark::State& state) {
  const Pictures p = MakePictures(30);
  if (!p.ok) return state.SkipWithError("picture set-up failed");
  for (auto _ : state) {
    omDraw::ClearScreen();
    omDraw::DrawKeyed(0, 0, p.screen, 0, 0, Width, Height);
    int32_t n = 0;
    for (int32_t c = 1; c <= 8; ++c)
      for (int32_t r = 0; r <= 11; ++r, ++n) {
        const int32_t t = n % TileColumns;
        omDraw::DrawKeyed(170 + Tile * c, 120 + Tile * r, p.tiles, Tile * t, 0, Tile * t + Tile, Tile);
      }
    for (int32_t i = 0; i < 3; ++i)
      for (int32_t j = 0; j < 3; ++j)
        omDraw::DrawKeyed(200 + Tile * i, 157 + Tile * j, p.tiles, Tile * j, 0, Tile * j + Tile, Tile);
    omDraw::DrawBox(300, 200, 330, 230, 0xFF00FF, 0, 1);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(PracticeFrame);

// Keyed rectangles of one row length, 30 rows high, side by side over the
// screen: time per pixel shows where the short-row and wide-row paths meet.
constexpr int32_t RowLengths[] = {16, 30, 32, 48, 63, 64, 96, 128, 320, 640};

int64_t RowPixels(int32_t w) { return static_cast<int64_t>(Width / w) * w * Height; }

void KeyedRows(benchmark::State& state) {
  const int32_t w = static_cast<int32_t>(state.range(0));
  const Pictures p = MakePictures(30);
  if (!p.ok) return state.SkipWithError("picture set-up failed");
  for (auto _ : state) {
    for (int32_t y = 0; y + Tile <= Height; y += Tile)
      for (int32_t x = 0; x + w <= Width; x += w) omDraw::DrawKeyed(x, y, p.screen, x, y, x + w, y + Tile);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * RowPixels(w));
}
BENCHMARK(KeyedRows)->ArgName("row")->Arg(16)->Arg(30)->Arg(32)->Arg(48)->Arg(63)->Arg(64)->Arg(96)->Arg(128)->Arg(320)->Arg(640);

// The fixed cost of one call: 1000 keyed and 1000 opaque blits of a single
// pixel each (time per call: divide by 2000).
constexpr int32_t CallsPerKind = 1000;
void BlitCalls(benchmark::State& state) {
  const Pictures p = MakePictures(30);
  if (!p.ok) return state.SkipWithError("picture set-up failed");
  for (auto _ : state) {
    for (int32_t i = 0; i < CallsPerKind; ++i) {
      const int32_t x = (i * 37) % Width, y = (i * 11) % Height;
      omDraw::DrawKeyed(x, y, p.tiles, i % 300, 0, i % 300 + 1, 1);
      omDraw::DrawOpaque(x, y, p.tiles, i % 300, 0, i % 300 + 1, 1);
    }
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_call"] = benchmark::Counter(2.0 * CallsPerKind * 1e-9,
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BlitCalls);

void Present(benchmark::State& state) {
  if (!bench::OpenScreen()) return state.SkipWithError("screen set-up failed");
  for (auto _ : state) omDraw::Present();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ScreenBytes));
}
BENCHMARK(Present);

const bool Registered = [] {
  bench::AddRatio("clear (memset path)", "ClearScreen", ScreenBytes);
  bench::AddRatio("fill with a colour", "FillColour", ScreenBytes);
  bench::AddRatio("opaque copy, full screen", "DrawOpaque", ScreenBytes);
  bench::AddRatio("keyed copy, full screen, 30 % key", "DrawKeyed", ScreenBytes);
  bench::AddRatio("practice-game frame", "PracticeFrame", bench::PracticeFrameBytes);
  for (int32_t w : RowLengths)
    bench::AddRatio("keyed rows of " + std::to_string(w) + " px", "KeyedRows/row:" + std::to_string(w),
                    static_cast<size_t>(RowPixels(w)) * 2);
  bench::AddRatio("present (headless layer)", "Present", bench::HeadlessPresentBytes);
  return true;
}();

}  // namespace
