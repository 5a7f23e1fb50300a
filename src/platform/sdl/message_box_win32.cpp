// Message boxes on Windows: the system's own box, owned by the game's window
// and centred on it. The system centres a box on the screen, and SDL's boxes
// are centred on the screen too; a game window the player has moved would
// have its box elsewhere. A hook on the box's first activation moves it.
// The layer's own Windows names first: the system's header then defines its
// macros (TRUE, RGB, ...) only after those names are declared.
#include "sdl/sdl_window.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>

#include "kernel/wide_win32.h"

namespace plat::sdl {
namespace {

HWND BoxOwner = nullptr;
HHOOK CentreHook = nullptr;

// Centre `box` on the owner's client area, kept inside the owner's monitor.
void CentreOnOwner(HWND box) {
  RECT client, frame;
  if (!GetClientRect(BoxOwner, &client) || !GetWindowRect(box, &frame)) return;
  POINT origin{0, 0};
  ClientToScreen(BoxOwner, &origin);
  const LONG w = frame.right - frame.left, h = frame.bottom - frame.top;
  LONG x = origin.x + (client.right - w) / 2, y = origin.y + (client.bottom - h) / 2;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (GetMonitorInfoW(MonitorFromWindow(BoxOwner, MONITOR_DEFAULTTONEAREST), &monitor)) {
    const RECT& area = monitor.rcWork;
    x = std::max(area.left, std::min(x, area.right - w));
    y = std::max(area.top, std::min(y, area.bottom - h));
  }
  SetWindowPos(box, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK OnBoxEvent(int code, WPARAM wParam, LPARAM lParam) {
  const HHOOK hook = CentreHook;
  if (code == HCBT_ACTIVATE && hook) {
    // The first window activated on this thread after the call is the box.
    CentreHook = nullptr;
    UnhookWindowsHookEx(hook);
    CentreOnOwner(reinterpret_cast<HWND>(wParam));
    return 0;
  }
  return CallNextHookEx(hook, code, wParam, lParam);
}

HWND WindowHandle(SDL_Window* window) {
  if (!window) return nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_WINDOWS ? info.info.win.window : nullptr;
}

}  // namespace

int32_t ShowBox(SDL_Window* window, const std::string& title, const std::string& text, BoxButtons buttons,
                BoxIcon icon) {
  UINT type = buttons == BoxButtons::Ok ? MB_OK : MB_YESNO;
  switch (icon) {
    case BoxIcon::Error: type |= MB_ICONERROR; break;
    case BoxIcon::Warning: type |= MB_ICONWARNING; break;
    case BoxIcon::Information: type |= MB_ICONINFORMATION; break;
    case BoxIcon::Question: type |= MB_ICONQUESTION; break;
    case BoxIcon::None: break;
  }
  BoxOwner = WindowHandle(window);
  if (BoxOwner) CentreHook = SetWindowsHookExW(WH_CBT, OnBoxEvent, nullptr, GetCurrentThreadId());
  // Owned by the game's window: above it even when that window is topmost, and
  // the window takes no input while the box is open.
  const int chosen = MessageBoxW(BoxOwner, Utf8ToWide(text).c_str(), Utf8ToWide(title).c_str(), type | MB_SETFOREGROUND);
  if (CentreHook) UnhookWindowsHookEx(CentreHook);
  CentreHook = nullptr;
  BoxOwner = nullptr;
  if (chosen == 0) return 0;  // no box here: the portable box answers
  return chosen == IDYES ? IDYES : chosen == IDNO ? IDNO : IDOK;
}

}  // namespace plat::sdl
