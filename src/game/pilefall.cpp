// Pilefall: a practice falling-block game on the om framework.
#include "om/om.h"

void StartPlay() {
  omDraw::Screen(640, 480, 1);
  FrameState.CurrentScene = 1;
}

void OnActivate(int32_t) {}

// Until the game's board arrives: the frame shows the back buffer with a cursor box.
void Scene1Frame() {
  omDraw::ClearScreen();
  omDraw::FillRect(20, 20, 620, 460, static_cast<uint16_t>(ScreenState.BlueMax << ScreenState.BlueShift));
  omDraw::DrawBox(InputState.MouseX, InputState.MouseY, InputState.MouseX + 30, InputState.MouseY + 30, 0xFF00FF, 0, 1);
  omDraw::Present();
}
