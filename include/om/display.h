// omDraw display: screen set-up, present and scene transitions.
#pragma once
#include <cstdint>

#include "win/ddraw.h"
#include "win/types.h"

struct ScreenStateRecord {
  win::IDirectDraw* DirectDrawObject = nullptr;
  int32_t ScreenWidth = 0, ScreenHeight = 0;
  int32_t Fullscreen = 1;
  int32_t ColorBits = 16;
  int32_t ColorBitsFallback1 = 0, ColorBitsFallback2 = 0;
  int32_t WaitVerticalBlank = 1;
  win::RECT PresentSourceRect{};
  win::RECT PresentDestRect{};
};
extern ScreenStateRecord ScreenState;

struct TransitionStateRecord {
  int32_t Step = 0;
  int32_t Direction = 0;  // +1 covering, -1 revealing, 0 none
  int32_t Kind = 0;
  int32_t Bands = 0;
  int32_t TileObject = 0;
};
extern TransitionStateRecord TransitionState;

struct OverlayStateRecord {
  int32_t Visible = 0;
  int32_t PageObject = 0, BackdropObject = 0;
  int32_t PageHeight = 0;
  float ScrollY = 0.0f;
  float BackdropX = 0.0f, BackdropY = 0.0f;
  uint32_t ScrollKey = 0;
};
extern OverlayStateRecord OverlayState;

namespace omDraw {

void Present();

}  // namespace omDraw
