// Multimedia services (winmm-shaped): the millisecond clock and joysticks.
#pragma once
#include "win/types.h"

namespace win {

// Milliseconds since the system started; unsigned 32-bit, wraps after ~49.7 days.
DWORD timeGetTime();

using MMRESULT = UINT;
constexpr MMRESULT JOYERR_NOERROR = 0;
constexpr MMRESULT JOYERR_PARMS = 165;
constexpr MMRESULT JOYERR_UNPLUGGED = 167;
constexpr UINT JOYSTICKID1 = 0;
constexpr UINT JOYSTICKID2 = 1;

constexpr DWORD JOY_RETURNX = 0x00000001;
constexpr DWORD JOY_RETURNY = 0x00000002;
constexpr DWORD JOY_RETURNZ = 0x00000004;
constexpr DWORD JOY_RETURNR = 0x00000008;
constexpr DWORD JOY_RETURNU = 0x00000010;
constexpr DWORD JOY_RETURNV = 0x00000020;
constexpr DWORD JOY_RETURNPOV = 0x00000040;
constexpr DWORD JOY_RETURNBUTTONS = 0x00000080;
constexpr DWORD JOY_RETURNALL = 0x000000FF;
constexpr DWORD JOY_USEDEADZONE = 0x00000800;

struct JOYINFOEX {
  DWORD dwSize = 0;
  DWORD dwFlags = 0;
  DWORD dwXpos = 0;
  DWORD dwYpos = 0;
  DWORD dwZpos = 0;
  DWORD dwRpos = 0;
  DWORD dwUpos = 0;
  DWORD dwVpos = 0;
  DWORD dwButtons = 0;
  DWORD dwButtonNumber = 0;
  DWORD dwPOV = 0;
  DWORD dwReserved1 = 0;
  DWORD dwReserved2 = 0;
};
static_assert(sizeof(JOYINFOEX) == 52);

// Axes are 0..65535 with the centre at 32767; buttons are bits (button n = bit n-1).
MMRESULT joyGetPosEx(UINT joystick, JOYINFOEX* info);
MMRESULT joyConfigChanged(DWORD flags);

}  // namespace win
