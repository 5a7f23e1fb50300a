// Window classes and windows. The process has one host window (the first
// top-level window); dialog windows are records the message loop can tell apart.
#include <cstdio>
#include <cstring>

#include "user/events.h"
#include "kernel/instance_link.h"
#include "user/video_driver.h"
#include "user/window_system.h"
#include "plat/test.h"
#include "plat/text.h"
#include "win/kernel.h"

namespace plat::windows {
namespace {

struct WindowClass {
  // Own copy of the name. wc is copied flat, so its lpszClassName still points at the caller's
  // text and may not outlive the call.
  std::string name;
  win::WNDCLASSA wc{};
};

struct Registry {
  std::vector<WindowClass> classes;
  // An HWND is the address of its record, so records are held by pointer and do not move.
  // Destroyed windows stay here, marked dead, until Reset, which keeps an old handle from matching
  // a new window.
  std::vector<std::unique_ptr<win::Window>> windows;
  // Not cleared by DestroyWindow; Main() checks alive and gives null from then on.
  win::HWND main = nullptr;
  int32_t raiseCount = 0;
  bool hostWindowFailed = false;
};
Registry State;

// Ignores case by comparing upper-cased copies. A null name matches nothing.
bool SameName(const std::string& a, const char* b) {
  if (!b) return false;
  std::string x = a, y = b;
  UpperCaseCp932(x);
  UpperCaseCp932(y);
  return x == y;
}

const WindowClass* FindClass(const char* name) {
  for (const auto& c : State.classes)
    if (SameName(c.name, name)) return &c;
  return nullptr;
}

// The inverse of the sum a program makes to size its window: 640 + 1 + 2 + 3 = 646 wide and 480 +
// 6 + 19 = 505 high. An outer rectangle of 0, 0, 646, 505 gives the client area 3, 22, 643, 502.
// Popups have no frame.
win::RECT ClientFromOuter(const win::RECT& outer, win::DWORD style) {
  if (style & win::WS_POPUP) return outer;
  const int32_t side = DialogFrameWidth;  // border + edge + dialog frame, split evenly left and right
  return {outer.left + side, outer.top + side + CaptionHeight, outer.right - side, outer.bottom - side};
}

}  // namespace

win::HWND Main() { return State.main && State.main->alive ? State.main : nullptr; }

// Compares addresses and reads only records the list owns, so null, stale handles and markers such
// as HWND_TOPMOST simply give false.
bool IsAlive(win::HWND window) {
  for (const auto& w : State.windows)
    if (w.get() == window) return w->alive;
  return false;
}

// A null class or title matches anything. Classes compare without case, titles exactly. Records of
// other processes' windows are passed over.
win::Window* FindLocal(const char* className, const char* title) {
  for (const auto& w : State.windows) {
    if (!w->alive || !w->remoteLink.empty()) continue;
    if (className && !SameName(w->className, className)) continue;
    if (title && w->title != title) continue;
    return w.get();
  }
  return nullptr;
}

// Shifts both rectangles by the same distance, keeping size and frame: moving a client origin from
// 3, 22 to 10, 30 takes an outer origin of 0, 0 to 7, 8. Neither the host nor the window is told;
// that is left to the caller.
void MoveClient(win::Window& window, int32_t x, int32_t y) {
  const int32_t dx = x - window.client.left, dy = y - window.client.top;
  window.client = {window.client.left + dx, window.client.top + dy, window.client.right + dx, window.client.bottom + dy};
  window.outer = {window.outer.left + dx, window.outer.top + dy, window.outer.right + dx, window.outer.bottom + dy};
}

void Reset() {
  link::StopListening();
  if (State.main) Video().CloseWindow();
  // Frees every record, so no HWND may be used after this.
  State = Registry{};
}

void CountRaise() { ++State.raiseCount; }
bool HostWindowFailed() { return State.hostWindowFailed; }
int32_t RaiseCount() { return State.raiseCount; }

}  // namespace plat::windows

namespace win {

using namespace plat::windows;

BOOL RegisterClassA(const WNDCLASSA* wc) {
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (FindClass(wc->lpszClassName)) {
    SetLastError(1410);  // ERROR_CLASS_ALREADY_EXISTS
    return FALSE;
  }
  State.classes.push_back({wc->lpszClassName, *wc});
  return TRUE;
}

HWND CreateWindowExA(DWORD, const char* className, const char* title, DWORD style, int32_t x, int32_t y,
                     int32_t width, int32_t height, HWND parent, void*, HINSTANCE, void*) {
  // Points into State.classes. It must not be used after WM_CREATE is sent below, since a handler
  // that registers a class can make the vector move its elements.
  const WindowClass* wc = FindClass(className);
  if (!wc || width < 0 || height < 0) {
    SetLastError(1407);  // ERROR_CANNOT_FIND_WND_CLASS
    return nullptr;
  }
  auto window = std::make_unique<Window>();
  window->className = wc->name;
  window->title = title ? title : "";
  window->proc = wc->wc.lpfnWndProc;
  window->classStyle = wc->wc.style;
  window->style = style;
  window->outer = {x, y, x + width, y + height};
  window->client = ClientFromOuter(window->outer, style);
  window->visible = (style & WS_VISIBLE) != 0;
  // The first window without a parent gets the host window. Once that one is destroyed, the next
  // such window can take its place.
  const bool hostWindow = !parent && !Main();
  if (hostWindow) {
    plat::HostWindowSpec spec;
    spec.titleUtf8 = plat::Cp932ToUtf8(window->title);
    spec.client = window->client;
    spec.popup = (style & WS_POPUP) != 0;
    spec.visible = window->visible;
    // Opened before the record joins the list, so a failure leaves nothing behind.
    // hostWindowFailed tells this case apart from an unknown class.
    if (!plat::Video().OpenWindow(spec)) {
      State.hostWindowFailed = true;
      return nullptr;
    }
    window->isMain = true;
  }
  HWND handle = window.get();
  State.windows.push_back(std::move(window));
  if (hostWindow) {
    // Set before WM_CREATE, so that Main() already works inside the window's handler.
    State.main = handle;
    plat::link::Listen(handle->className, handle->title);
  }
  SendMessageA(handle, WM_CREATE, 0, 0);
  // WM_MOVE carries the client origin, not the outer one: a captioned window at 0, 0 reports 3,
  // 22.
  SendMessageA(handle, WM_MOVE, 0,
               MAKELPARAM(static_cast<WORD>(handle->client.left), static_cast<WORD>(handle->client.top)));
  return handle;
}

HWND CreateDialogWindow(HWND owner, const char* title) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "#32770";
    RegisterClassA(&wc);
    registered = true;
  }
  // A non-null owner keeps the dialog from becoming the host window.
  HWND dialog = CreateWindowExA(0, "#32770", title, WS_POPUP, 0, 0, 200, 100, owner, nullptr, nullptr, nullptr);
  // Set only after creation, so the procedure sees WM_CREATE and WM_MOVE while isDialog is still
  // false.
  if (dialog) dialog->isDialog = true;
  return dialog;
}

BOOL DestroyWindow(HWND window) {
  if (!IsAlive(window)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Must precede alive = false, because SendMessageA drops messages to dead windows.
  SendMessageA(window, WM_DESTROY, 0, 0);
  window->alive = false;
  if (window->isMain) {
    plat::link::StopListening();
    plat::Video().CloseWindow();
  }
  return TRUE;
}

BOOL IsWindow(HWND window) { return IsAlive(window) ? TRUE : FALSE; }

// Returns whether the window was visible before, not success. A minimised window still counts as
// visible.
BOOL ShowWindow(HWND window, int32_t command) {
  if (!IsAlive(window)) return FALSE;
  const BOOL wasVisible = window->visible ? TRUE : FALSE;
  window->visible = command != SW_HIDE;
  window->minimised = command == SW_MINIMIZE || command == SW_SHOWMINIMIZED;
  if (window->isMain) {
    plat::Video().SetVisible(window->visible);
    plat::Video().SetMinimised(window->minimised);
  }
  return wasVisible;
}

BOOL UpdateWindow(HWND window) { return IsAlive(window) ? TRUE : FALSE; }

// Minimises, as the Win32 call of this name does; DestroyWindow is what ends a window.
BOOL CloseWindow(HWND window) {
  if (!IsAlive(window)) return FALSE;
  window->minimised = true;
  if (window->isMain) plat::Video().SetMinimised(true);
  return TRUE;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy, UINT flags) {
  if (!IsAlive(window)) return FALSE;
  // Only the two topmost markers have an effect; any other insertAfter leaves the flag as it is.
  if (!(flags & SWP_NOZORDER)) {
    if (insertAfter == HWND_TOPMOST) window->topmost = true;
    else if (insertAfter == HWND_NOTOPMOST) window->topmost = false;
    if (window->isMain) plat::Video().SetTopmost(window->topmost);
  }
  if (!(flags & SWP_NOMOVE)) {
    // x and y are the outer corner. A rectangle without size is enough, as only the client origin
    // is used: 100, 50 gives 103, 72 with a caption and stays 100, 50 for a popup.
    const RECT client = ClientFromOuter({x, y, x, y}, window->style);
    MoveClient(*window, client.left, client.top);
    if (window->isMain) plat::Video().MoveClientTo(window->client.left, window->client.top);
    SendMessageA(window, WM_MOVE, 0,
                 MAKELPARAM(static_cast<WORD>(window->client.left), static_cast<WORD>(window->client.top)));
  }
  (void)cx;
  (void)cy;  // the window keeps its size: the game area is fixed
  return TRUE;
}

HWND FindWindowA(const char* className, const char* title) {
  // Windows of this process win; the link is asked only when none fits.
  if (Window* local = FindLocal(className, title)) return local;
  const std::string address = plat::link::Find(className ? className : "", title ? title : "");
  if (address.empty()) return nullptr;
  auto remote = std::make_unique<Window>();
  remote->className = className ? className : "";
  remote->title = title ? title : "";
  // This address marks the record as another process's window. It has no procedure, so messages
  // sent to it do nothing, while SetForegroundWindow forwards the raise over the link.
  remote->remoteLink = address;
  HWND handle = remote.get();
  State.windows.push_back(std::move(remote));
  return handle;
}

BOOL SetForegroundWindow(HWND window) {
  if (!IsAlive(window)) return FALSE;
  if (!window->remoteLink.empty()) {
    if (!plat::link::SendRaise(window->remoteLink)) return FALSE;
    plat::link::NoteRaised();
    // The program ends quietly after this; say why on the terminal.
    std::fprintf(stderr, "note: \"%s\" is already running; its window was brought to the front\n",
                 plat::Cp932ToUtf8(window->title).c_str());
    return TRUE;
  }
  // Other local windows, dialogs included, have no host window to raise and just report TRUE.
  if (window->isMain) {
    plat::Video().Raise();
    CountRaise();
  }
  return TRUE;
}

// The origin is always 0, 0; right and bottom are the client width and height.
BOOL GetClientRect(HWND window, RECT* rect) {
  if (!IsAlive(window) || !rect) return FALSE;
  *rect = {0, 0, window->client.right - window->client.left, window->client.bottom - window->client.top};
  return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  if (!IsAlive(window) || !rect) return FALSE;
  *rect = window->outer;
  return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
  if (!IsAlive(window) || !point) return FALSE;
  point->x += window->client.left;
  point->y += window->client.top;
  return TRUE;
}

// The frame values are the constants ClientFromOuter relies on. Programs add them up to size a
// window, so a change to one must keep border + edge + dialog frame at twice the side used there.
// Unknown indices give 0.
int32_t GetSystemMetrics(int32_t index) {
  switch (index) {
    case SM_CXSCREEN: return plat::Video().DesktopSize().cx;
    case SM_CYSCREEN: return plat::Video().DesktopSize().cy;
    case SM_CYCAPTION: return CaptionHeight;
    case SM_CXBORDER:
    case SM_CYBORDER: return BorderWidth;
    case SM_CXEDGE:
    case SM_CYEDGE: return EdgeWidth;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return DialogFrameWidth;
    default: return 0;
  }
}

HICON LoadIconA(HINSTANCE, const char*) { return nullptr; }  // the program carries no icons

}  // namespace win
