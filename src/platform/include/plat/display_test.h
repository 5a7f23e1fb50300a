// Test controls of the display layer: desktop depth, display modes, lost
// surfaces, padded rows, failing calls, and the last presented picture.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat::test {

// Call after Reset(): the desktop's depth (15, 16 or 32) as --desktop-bits sets it.
void SetDesktopBitsForTest(int32_t bits);
// The depths fullscreen SetDisplayMode accepts (16 and 32 unless changed).
void SetDisplayModeDepths(std::vector<int32_t> depths);

// Display calls a test can make fail once, after `succeedFirst` successful calls.
enum class DisplayCall { Create, CooperativeLevel, DisplayMode, CreateSurface, CreateClipper, SetHWnd, SetClipper,
                         PixelFormat, Lock, GetDC };
void FailDisplayCall(DisplayCall call, int32_t succeedFirst = 0);

// Every surface becomes lost, as when another program takes the display.
void LoseSurfaces();
// New off-screen surfaces get rows padded beyond width × bytes.
void SetPaddedSurfaces(bool on);
// The next `count` surface locks without DDLOCK_WAIT report DDERR_WASSTILLDRAWING.
void SetBusyLocks(int32_t count);
int32_t LockCount(bool withWait);
int32_t LiveSurfaceCount();

// The picture last shown in the window (headless backend).
struct PresentedFrame {
  int32_t width = 0, height = 0;
  int32_t bits = 0;  // 16 or 32
  uint32_t redMask = 0, greenMask = 0, blueMask = 0;
  std::vector<uint32_t> pixels;  // raw pixel values, row by row
  uint32_t presents = 0;         // how many presents so far
  std::vector<uint8_t> changedRows;  // the present's flag a row; empty when every row may have changed
  uint32_t Pixel(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
PresentedFrame LastPresentedFrame();

}  // namespace plat::test
