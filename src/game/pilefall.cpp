// Pilefall: a practice falling-block game on the om framework. A pair of
// blocks falls into a walled 8 x 12 board, moves sideways one column per key
// press, lands, and small groups of occupied cells are removed.
#include "board.h"
#include "om/om.h"

using namespace pilefall;

void StartPlay() {
  ResetBoard();
  omDraw::Screen(640, 480, 1);
  BlockObject = omDraw::LoadObject("bmp\\block.bmp", 2);
  BackObject = omDraw::LoadObject("bmp\\back.bmp", 2);
  FrameState.CurrentScene = 1;
  FrameState.PreviousScene = 0;
}

void OnActivate(int32_t) {}

void Scene1Frame() {
  omDraw::ClearScreen();
  omDraw::DrawKeyed(0, 0, BackObject, 0, 0, 640, 480);
  DrawBoard();
  SpawnPiece();
  UpdatePiece();
  RemoveMatches();
  omDraw::DrawBox(InputState.MouseX, InputState.MouseY, InputState.MouseX + 30, InputState.MouseY + 30, 0xFF00FF, 0, 1);
  omDraw::Present();
}
