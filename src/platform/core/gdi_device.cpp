// Device contexts of windows and the desktop: the virtual desktop's depth.
#include "core/video_driver.h"
#include "plat/options.h"
#include "win/gdi.h"

struct win::DeviceContext {
  bool window = true;
};

namespace win {

HDC GetDC(HWND) {
  static DeviceContext desktop;
  return &desktop;
}

int32_t ReleaseDC(HWND, HDC) { return 1; }

int32_t GetDeviceCaps(HDC, int32_t index) {
  switch (index) {
    case BITSPIXEL: return plat::CurrentOptions().desktopBits;
    case PLANES: return 1;
    case HORZRES: return plat::Video().DesktopSize().cx;
    case VERTRES: return plat::Video().DesktopSize().cy;
    default: return 0;
  }
}

}  // namespace win
