// The shell's one-instance records and their start values.
#include "om/display.h"
#include "om/shell.h"
#include "win/mm.h"

AppStateRecord AppState;
FrameStateRecord FrameState;
InputStateRecord InputState;

namespace omSystem {

void InitState() {
  AppState = AppStateRecord{};
  FrameState = FrameStateRecord{};
  InputState = InputStateRecord{};
  const uint32_t now = win::timeGetTime();
  FrameState.LastTick = now;
  FrameState.BlinkDeadline = now + 1000;
  ScreenState.Fullscreen = 1;
}

}  // namespace omSystem
