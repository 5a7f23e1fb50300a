// omDraw display: screen set-up, present and scene transitions.
#pragma once
#include <cstdint>

#include "win/ddraw.h"
#include "win/types.h"

// The defaults hold until the set-up changes them: full screen, 16 bits a pixel, waiting for the
// vertical blank, and no surfaces yet.
struct ScreenStateRecord {
  win::IDirectDraw* DirectDrawObject = nullptr;
  win::IDirectDrawSurface* PrimarySurface = nullptr;
  win::IDirectDrawSurface* BackBuffer = nullptr;
  win::IDirectDrawClipper* Clipper = nullptr;
  int32_t ScreenWidth = 0, ScreenHeight = 0;
  int32_t Fullscreen = 1;
  int32_t ColorBits = 16;
  int32_t ColorBitsFallback1 = 0, ColorBitsFallback2 = 0;
  int32_t WaitVerticalBlank = 1;
  int32_t HardwareDevice = 0;
  int32_t CanStretch = 0;
  // Kept per channel because 16-bit layouts differ: 5-6-5 gives green six bits, 5-5-5 gives it
  // five. All start at 0, so masking a pixel before they are filled yields 0.
  uint16_t RedShift = 0, GreenShift = 0, BlueShift = 0;
  uint32_t RedMax = 0, GreenMax = 0, BlueMax = 0;
  uint32_t RedMask = 0, GreenMask = 0, BlueMask = 0;
  uint16_t Red5Shift = 0, Green5Shift = 0, Blue5Shift = 0;
  uint32_t HalfMask = 0;
  uint32_t HalfMaskPair = 0;
  uint32_t WhitePixel = 0;
  // As in any Win32 RECT, right and bottom lie one past the last pixel: a full 640 x 480 area is
  // 0, 0, 640, 480. The initial value is an empty rectangle.
  win::RECT PresentSourceRect{};
  win::RECT PresentDestRect{};
};
extern ScreenStateRecord ScreenState;

// A fresh record has Direction 0, so no transition is running at the start.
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

// The enumeration callback of the set-up; context points at ScreenState.DirectDrawObject.
win::BOOL ChooseDeviceCallback(win::GUID* guid, char* description, char* name, void* context);

namespace omDraw {

// Screen set-up. Width -1: the client size. Placement 1, 3 or 2 (system memory).
int32_t Screen(int32_t width, int32_t height, int32_t placement);
void SetColorBits(int32_t bits, int32_t fallback1, int32_t fallback2);

// Present and transitions
void Present();
void BeginTransitionOut();
void BeginTransitionIn();
void SetWaitVerticalBlank(int32_t flag);
void ToggleOverlay();

}  // namespace omDraw
