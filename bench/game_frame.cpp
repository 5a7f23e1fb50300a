// One Pilefall frame on the headless layer, in the game's own order, with the
// game's pictures and board logic: drawing alone, drawing + present, and the
// debug text line by itself.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "game/board.h"
#include "om/om.h"

namespace {

// The game's start: board, screen and its two pictures from bmp\ next to the program.
bool StartGame() {
  pilefall::ResetBoard();
  if (!bench::OpenScreen()) return false;
  pilefall::BlockObject = omDraw::LoadObject("bmp\\block.bmp", 2);
  pilefall::BackObject = omDraw::LoadObject("bmp\\back.bmp", 2);
  // A steady 60 frames a second and the mouse inside the window.
  FrameState.FrameSeconds = 1.0f / 60.0f;
  InputState.MouseX = 300;
  InputState.MouseY = 200;
  return pilefall::BlockObject > 0 && pilefall::BackObject > 0;
}

// The scene's frame up to, not including, the present.
void DrawFrame() {
  omDraw::ClearScreen();
  omDraw::DrawKeyed(0, 0, pilefall::BackObject, 0, 0, 640, 480);
  pilefall::DrawBoard();
  pilefall::SpawnPiece();
  pilefall::UpdatePiece();
  pilefall::RemoveMatches();
  omDraw::DrawBox(InputState.MouseX, InputState.MouseY, InputState.MouseX + 30, InputState.MouseY + 30, 0xFF00FF, 0,
                  1);
}

void GameFrameDrawing(benchmark::State& state) {
  if (!StartGame()) return state.SkipWithError("game set-up failed (are bmp\\block.bmp and bmp\\back.bmp there?)");
  for (auto _ : state) {
    DrawFrame();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(GameFrameDrawing);

void GameFrame(benchmark::State& state) {
  if (!StartGame()) return state.SkipWithError("game set-up failed (are bmp\\block.bmp and bmp\\back.bmp there?)");
  for (auto _ : state) {
    DrawFrame();
    omDraw::Present();
  }
}
BENCHMARK(GameFrame);

void DebugText(benchmark::State& state) {
  if (!bench::OpenScreen()) return state.SkipWithError("screen set-up failed");
  for (auto _ : state) {
    omDraw::DebugPrintf(0, 0, "atr第壱ポイント通過");
    benchmark::ClobberMemory();
  }
}
BENCHMARK(DebugText);

const bool Registered = [] {
  bench::AddRatio("Pilefall frame, drawing", "GameFrameDrawing", bench::PracticeFrameBytes);
  bench::AddRatio("Pilefall frame, drawing + headless present", "GameFrame",
                  bench::PracticeFrameBytes + bench::HeadlessPresentBytes);
  // The debug text line has no ratio: its time is dominated by laying out and
  // rendering glyphs, not by the few bytes it writes.
  return true;
}();

}  // namespace
