// Cursor and mouse: the display counter of ShowCursor, the current cursor,
// the cursor position in screen coordinates and its confinement.
#include <algorithm>

#include "launcher/script.h"
#include "user/events.h"
#include "layer/internal.h"
#include "user/video_driver.h"
#include "user/window_system.h"
#include "win/kernel.h"


namespace plat::mouse {
namespace {

struct Mouse {
  int32_t showCount = 0;
  bool hasCursor = true;
  win::POINT position{};  // screen coordinates
  bool confined = false;
  win::RECT confine{};
  bool applied = true;    // what the host was last told
};
Mouse State;

// The one stock cursor the layer knows.
win::HCURSOR Arrow() {
  // Only the address counts: it serves as a unique, non-null handle.
  static int arrow;
  return reinterpret_cast<win::HCURSOR>(&arrow);
}

// Tells the driver about changes only. Two ShowCursor(FALSE) calls take the count from 0 to -2 and
// hide the cursor once; the first TRUE gives -1, still hidden, and the second gives 0 and shows
// it.
void ApplyVisibility() {
  const bool shown = State.showCount >= 0 && State.hasCursor;
  if (shown != State.applied) {
    State.applied = shown;
    Video().SetCursorShown(shown);
  }
}

win::POINT ClampToConfine(win::POINT p) {
  if (!State.confined) return p;
  // Right and bottom are exclusive: left 100 and right 740 allow 100 to 739. For an empty
  // rectangle right - 1 falls below left, and std::clamp requires low <= high, so max pins the
  // point to left.
  p.x = std::clamp(p.x, State.confine.left, std::max(State.confine.left, State.confine.right - 1));
  p.y = std::clamp(p.y, State.confine.top, std::max(State.confine.top, State.confine.bottom - 1));
  return p;
}

}  // namespace

void Reset() { State = Mouse{}; }
int32_t ShowCount() { return State.showCount; }
bool Visible() { return State.showCount >= 0 && State.hasCursor; }
// Writes the rectangle only while confinement is on; otherwise the caller's value stays as it was.
bool Confined(win::RECT* rect) {
  if (rect && State.confined) *rect = State.confine;
  return State.confined;
}
win::HCURSOR StockArrow() { return Arrow(); }

}  // namespace plat::mouse

namespace plat::events {

namespace {
win::WPARAM ButtonFlags() {
  using namespace win;
  WPARAM flags = 0;
  if (GetKeyState(VK_LBUTTON) & 0x80) flags |= MK_LBUTTON;
  if (GetKeyState(VK_RBUTTON) & 0x80) flags |= MK_RBUTTON;
  if (GetKeyState(VK_SHIFT) & 0x80) flags |= MK_SHIFT;
  if (GetKeyState(VK_CONTROL) & 0x80) flags |= MK_CONTROL;
  return flags;
}

// Client coordinates of the stored position. A point 5 pixels left of the client area becomes
// 0xFFFB in its word, which reads as -5 again when taken as a signed 16-bit value.
win::LPARAM ClientPoint() {
  win::HWND main = windows::Main();
  const win::POINT p = mouse::State.position;
  const int32_t x = main ? p.x - main->client.left : p.x;
  const int32_t y = main ? p.y - main->client.top : p.y;
  return win::MAKELPARAM(static_cast<win::WORD>(x), static_cast<win::WORD>(y));
}
}  // namespace

void MouseMove(int32_t clientX, int32_t clientY) {
  using namespace win;
  HWND main = windows::Main();
  if (!main) return;
  script::RecordMouseMove(clientX, clientY);
  // Must be updated before the post below: ClientPoint reads it, and PostMessageA stamps the
  // message with it through GetCursorPos. The clamp can make the posted point differ from the
  // arguments.
  mouse::State.position = mouse::ClampToConfine({main->client.left + clientX, main->client.top + clientY});
  // Sent, not posted, so the window chooses its cursor before the move is even queued.
  // DefWindowProcA answers with the arrow.
  SendMessageA(main, WM_SETCURSOR, reinterpret_cast<WPARAM>(main), MAKELPARAM(1, WM_MOUSEMOVE));  // HTCLIENT
  PostMessageA(main, WM_MOUSEMOVE, ButtonFlags(), ClientPoint());
}

// Button 0 is the left one; any other number is treated as the right one.
void MouseButton(int32_t button, bool down, bool doubleClick) {
  using namespace win;
  HWND main = windows::Main();
  if (!main) return;
  script::RecordMouseButton(button, down, doubleClick);
  const bool left = button == 0;
  // Comes before ButtonFlags, which reads the button state back through GetKeyState.
  keyboard::SetButton(left ? VK_LBUTTON : VK_RBUTTON, down);
  // A double click is reported only to classes with CS_DBLCLKS; for others the second press is an
  // ordinary button down.
  UINT message;
  if (!down) message = left ? WM_LBUTTONUP : WM_RBUTTONUP;
  else if (doubleClick && (main->classStyle & CS_DBLCLKS)) message = left ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
  else message = left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
  PostMessageA(main, message, ButtonFlags(), ClientPoint());
}

}  // namespace plat::events

namespace win {

int32_t ShowCursor(BOOL show) {
  plat::mouse::State.showCount += show ? 1 : -1;
  plat::mouse::ApplyVisibility();
  return plat::mouse::State.showCount;
}

// With a single stock cursor the state is just whether there is one: any non-null handle selects
// the arrow, and null hides it whatever the display count.
HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR previous = plat::mouse::State.hasCursor ? plat::mouse::Arrow() : nullptr;
  plat::mouse::State.hasCursor = cursor != nullptr;
  plat::mouse::ApplyVisibility();
  return previous;
}

HCURSOR LoadCursorA(HINSTANCE, const char*) { return plat::mouse::Arrow(); }

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  *point = plat::mouse::State.position;
  return TRUE;
}

BOOL SetCursorPos(int32_t x, int32_t y) {
  plat::mouse::State.position = plat::mouse::ClampToConfine({x, y});
  if (HWND main = plat::windows::Main()) {
    // The driver takes client coordinates, the stored position is on the screen. The clamped point
    // is used, so the host cursor and the record agree.
    plat::Video().WarpCursor(plat::mouse::State.position.x - main->client.left,
                             plat::mouse::State.position.y - main->client.top);
  }
  return TRUE;
}

BOOL ClipCursor(const RECT* rect) {
  HWND main = plat::windows::Main();
  if (!rect) {
    plat::mouse::State.confined = false;
    plat::Video().ConfineCursor(nullptr);
    return TRUE;
  }
  // Rejected before anything changes. Equal edges pass, the empty case that ClampToConfine
  // handles.
  if (rect->right < rect->left || rect->bottom < rect->top) return FALSE;
  plat::mouse::State.confined = true;
  plat::mouse::State.confine = *rect;
  // Pulls the recorded position inside at once instead of at the next mouse move.
  plat::mouse::State.position = plat::mouse::ClampToConfine(plat::mouse::State.position);
  if (main) {
    const RECT client{rect->left - main->client.left, rect->top - main->client.top, rect->right - main->client.left,
                      rect->bottom - main->client.top};
    plat::Video().ConfineCursor(&client);
  }
  return TRUE;
}

}  // namespace win
