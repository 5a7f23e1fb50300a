// The display's records inside the layer: surfaces, the display state, fault
// injection for tests. Nothing above the layer sees this.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "gdi/dc.h"
#include "win/ddraw.h"

namespace plat::display {

// Calls that a test can make fail once (see plat/display_test.h).
enum class Call { Create, CooperativeLevel, DisplayMode, CreateSurface, CreateClipper, SetHWnd, SetClipper,
                  PixelFormat, Lock, GetDC, Count };
// True when the armed failure of `call` is due now (it is used up).
bool ShouldFail(Call call);

// The pixel format surfaces are made in: the display mode's when one is set, else the desktop's.
PixelFormat CurrentFormat();
int32_t CurrentBits();  // what GetDeviceCaps(BITSPIXEL) reports
bool ExclusiveFullscreen();

// Every surface alive is lost (another program took the display).
void LoseAll();
// A fresh display: no device, no surfaces, no mode, no armed failures.
void Reset();

// Row padding of new surfaces for tests: pitch = width × bytes rounded up to 64, plus 64.
void SetPaddedPitch(bool on);
// The next `count` locks without DDLOCK_WAIT report DDERR_WASSTILLDRAWING.
void SetBusyLocks(int32_t count);
// Lock calls that were given DDLOCK_WAIT, and those that were not.
int32_t LockCalls(bool withWait);

}  // namespace plat::display
