// Events of the window as a whole: close button, focus, moves, screen saver.
#include <csignal>

#include "plat/platform.h"
#include "launcher/script.h"
#include "user/events.h"
#include "user/video_driver.h"
#include "user/window_system.h"

namespace plat::events {
namespace {

volatile std::sig_atomic_t EndSignalled = 0;

}  // namespace

void OnEndSignal(int) { EndSignalled = 1; }

bool TakeEndSignal() {
  if (!EndSignalled) return false;
  EndSignalled = 0;
  return true;
}

void CloseRequest() {
  // The close button reaches the program as the system command it is.
  if (win::HWND main = windows::Main()) {
    script::RecordClose();
    win::PostMessageA(main, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
  }
}

void Focus(bool gained) {
  win::HWND main = windows::Main();
  if (!main) return;
  if (!gained) ReleaseAll();
  win::PostMessageA(main, win::WM_ACTIVATEAPP, gained ? 1 : 0, 0);
}

void Moved(int32_t x, int32_t y) {
  win::HWND main = windows::Main();
  if (!main) return;
  windows::MoveClient(*main, x, y);
  win::PostMessageA(main, win::WM_MOVE, 0, win::MAKELPARAM(static_cast<win::WORD>(x), static_cast<win::WORD>(y)));
}

void ScreenSaverRequest() {
  if (win::HWND main = windows::Main()) win::PostMessageA(main, win::WM_SYSCOMMAND, win::SC_SCREENSAVE, 0);
}

}  // namespace plat::events

namespace plat::ime {
namespace {
bool Enabled = true;
}
bool IsEnabled() { return Enabled; }
void Reset() { Enabled = true; }
}  // namespace plat::ime

namespace win {

BOOL WINNLSEnableIME(HWND, BOOL enable) {
  const BOOL previous = plat::ime::Enabled ? TRUE : FALSE;
  plat::ime::Enabled = enable != FALSE;
  plat::Video().SetTextInput(plat::ime::Enabled);
  return previous;
}

}  // namespace win
