// GDI-shaped device contexts and drawing.
#pragma once
#include "win/types.h"

namespace win {

struct DeviceContext;
using HDC = DeviceContext*;

constexpr int32_t BITSPIXEL = 12;
constexpr int32_t PLANES = 14;
constexpr int32_t HORZRES = 8;
constexpr int32_t VERTRES = 10;

HDC GetDC(HWND window);  // null window: the desktop
int32_t ReleaseDC(HWND window, HDC dc);
int32_t GetDeviceCaps(HDC dc, int32_t index);

}  // namespace win
