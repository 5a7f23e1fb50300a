// The smoothed text box: its 2:1 shrink against memcpy of the bytes it writes
// (a 640 × 480 run into 320 × 240, 16 and 32 bits), and whole boxes of text.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_support.h"
#include "om/om.h"
#include "text/text_box.h"

namespace {

constexpr int32_t RunWidth = 640, RunHeight = 480;
// ShrinkRun turns each 2 x 2 block into one pixel, so the run's sides must stay even for these
// halves to be exact.
constexpr int32_t OutWidth = RunWidth / 2, OutHeight = RunHeight / 2;

// A run with glyph-like coverage: about a third of the samples set.
struct Planes {
  int32_t bytes;
  std::vector<uint8_t> source, dest, back;
  // Members are initialised in the order they are declared, so dest has its size before back
  // copies it. At 4 bytes a pixel the source takes 1228800 bytes and the other two 307200 each.
  explicit Planes(int32_t b)
      : bytes(b),
        source(static_cast<size_t>(RunWidth * RunHeight * b)),
        dest(static_cast<size_t>(OutWidth * OutHeight * b)),
        back(dest.size()) {
    uint32_t state = 12345;
    for (size_t i = 0; i < source.size(); i += static_cast<size_t>(b)) {
      state = state * 1664525u + 1013904223u;
      // The test passes for 86 of the 256 values of the top byte. Setting the lowest bit keeps a
      // chosen sample from being 0, which would count as empty.
      const uint8_t v = (state >> 24) % 3 == 0 ? static_cast<uint8_t>(state >> 8) | 1 : 0;
      // Each byte of a pixel gets the same value, so 0x81 becomes 0x8181 at 2 bytes.
      std::memset(&source[i], v, static_cast<size_t>(b));
    }
    std::memset(back.data(), 0x5A, back.size());
  }
  // The plane borrows the vector's memory, so the vector must not be resized while the plane is in
  // use. The row length is in bytes: 640 pixels at 4 bytes give 2560.
  textbox::PixelPlane Plane(std::vector<uint8_t>& v, int32_t w, int32_t h) { return {v.data(), w * bytes, w, h}; }
};

void Shrink(benchmark::State& state, textbox::ShrinkFormat f) {
  // The buffers are sized from the format's own byte count, so pixel size and planes cannot
  // disagree.
  Planes p(f.bytes);
  const textbox::PixelPlane s = p.Plane(p.source, RunWidth, RunHeight), d = p.Plane(p.dest, OutWidth, OutHeight),
                            b = p.Plane(p.back, OutWidth, OutHeight);
  for (auto _ : state) {
    // The width and height passed are those of the output, not of the run.
    textbox::ShrinkRun(f, s, 0, 0, d, b, 0, 0, OutWidth, OutHeight);
    benchmark::DoNotOptimize(p.dest.data());
    benchmark::ClobberMemory();
  }
}
void Shrink16(benchmark::State& state) { Shrink(state, {2, {11, 6, 0}, 31}); }
void Shrink32(benchmark::State& state) { Shrink(state, {4, {16, 8, 0}, 255}); }
BENCHMARK(Shrink16);
BENCHMARK(Shrink32);

void MemcpyOut(benchmark::State& state) {
  // The argument is the number of bytes per pixel: 2 gives 153600 bytes, the size of the dest
  // plane in Shrink16.
  const size_t bytes = static_cast<size_t>(OutWidth * OutHeight * state.range(0));
  std::vector<uint8_t> from(bytes, 0x5A), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(MemcpyOut)->ArgName("bytes")->Arg(2)->Arg(4);

const char* const Text =
    "日本語とEnglishが混ざった文章を折り返して表示する。行の終わりです。\n"
    "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所で"
    "ニャーニャー泣いていた事だけは記憶している。";

// A box of about 120 characters in four lines, laid out and shown (what one frame costs).
void SmoothBox(benchmark::State& state) {
  if (!bench::OpenScreen()) return state.SkipWithError("screen set-up failed");
  // Font and colours are set once before the loop, so only the box call is timed. The loop does
  // not clear the screen, and each pass draws over the one before.
  omDraw::SelectSmoothFont(1, 12);
  omDraw::SetTextColors(0x00F0F0F0, 0x00202020, 1);
  for (auto _ : state) omDraw::DrawSmoothTextBox(20, 20, 620, 200, Text, 0x100);
  omDraw::ReleaseSmoothFont();
}
BENCHMARK(SmoothBox);

// Text, position and colours are the same as in SmoothBox, so the two times can be compared
// directly.
void PlainBox(benchmark::State& state) {
  if (!bench::OpenScreen()) return state.SkipWithError("screen set-up failed");
  omDraw::SelectFont(1, 12, 0, 0, 0, 0);
  omDraw::SetTextColors(0x00F0F0F0, 0x00202020, 1);
  for (auto _ : state) omDraw::DrawTextBox(20, 20, 620, 200, Text, 0x100);
  omDraw::ReleaseFont();
}
BENCHMARK(PlainBox);

// Each shrink is paired with the copy of equal pixel size, while the boxes are held against a full
// screen whatever area they touch.
const bool Registered = [] {
  bench::AddRatio("text box shrink, 16 bits (memcpy of its 320 x 240 output)", "Shrink16", "MemcpyOut/bytes:2");
  bench::AddRatio("text box shrink, 32 bits (memcpy of its 320 x 240 output)", "Shrink32", "MemcpyOut/bytes:4");
  bench::AddRatio("smoothed box of 120 characters (one screen of memcpy)", "SmoothBox", "Memcpy");
  bench::AddRatio("plain box of 120 characters (one screen of memcpy)", "PlainBox", "Memcpy");
  return true;
}();

}  // namespace
