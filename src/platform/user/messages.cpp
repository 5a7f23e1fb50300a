// The message queue, dispatch and the default window procedure. An empty
// queue at PeekMessage is where one frame of the program ends and the next
// begins: scripted input, the frame limit and the headless clock step live there.
#include <deque>

#include "audio/audio.h"
#include "winmm/clock.h"
#include "user/events.h"
#include "kernel/instance_link.h"
#include "layer/host.h"
#include "launcher/script.h"
#include "user/video_driver.h"
#include "user/window_system.h"
#include "win/kernel.h"
#include "win/mm.h"

namespace plat::queue {
namespace {

struct Queue {
  std::deque<win::MSG> messages;
  // Kept beside the deque rather than in it: WM_QUIT comes out only when Take finds no posted
  // message that fits the filter. A second PostQuit before then just overwrites the code, so one
  // WM_QUIT results.
  bool quitPending = false;
  int32_t quitCode = 0;
  bool menuArmed = false;  // Alt or F10 went down through the default procedure
  int32_t systemMenuCount = 0;
  bool screenSaverAllowed = false;
};
Queue State;

// A null window lets messages of every window through, and a range of 0 to 0 means no range.
// Otherwise both ends are inclusive.
bool InFilter(const win::MSG& msg, win::HWND window, win::UINT low, win::UINT high) {
  if (window && msg.hwnd != window) return false;
  if (low == 0 && high == 0) return true;
  return msg.message >= low && msg.message <= high;
}

}  // namespace

void Post(const win::MSG& msg) { State.messages.push_back(msg); }
void Reset() { State = Queue{}; }
bool Empty() { return State.messages.empty(); }
void PostQuit(int32_t code) {
  State.quitPending = true;
  State.quitCode = code;
}

bool TakeQuit(win::MSG* msg) {
  if (!State.quitPending) return false;
  State.quitPending = false;
  *msg = {};
  msg->message = win::WM_QUIT;
  msg->wParam = static_cast<win::WPARAM>(State.quitCode);
  return true;
}

// Hands out the oldest message that fits. Messages skipped on the way keep their place in the
// queue for a later call with another filter.
bool Take(win::MSG* msg, win::HWND window, win::UINT low, win::UINT high, bool remove) {
  for (auto it = State.messages.begin(); it != State.messages.end(); ++it) {
    if (!InFilter(*it, window, low, high)) continue;
    *msg = *it;
    // erase invalidates the iterator, so the loop must be left straight after it.
    if (remove) State.messages.erase(it);
    return true;
  }
  return false;
}

bool& MenuArmed() { return State.menuArmed; }
void CountSystemMenu() { ++State.systemMenuCount; }
int32_t SystemMenuCount() { return State.systemMenuCount; }
void AllowScreenSaver() { State.screenSaverAllowed = true; }
bool ScreenSaverAllowed() { return State.screenSaverAllowed; }

}  // namespace plat::queue

namespace plat::frames {
namespace {

struct Frames {
  uint32_t current = 0;
  // 0 means no limit.
  uint32_t limit = 0;
  bool closeSent = false;
};
Frames State;

}  // namespace

void Reset() { State = Frames{}; }
void SetLimit(uint32_t frames) { State.limit = frames; }
uint32_t Current() { return State.current; }

// The queue ran dry: either more input is due before the next frame, or the next frame starts.
bool AtIdle() {
  // With a limit of 3, three dry calls raise current from 0 to 3 and the fourth posts the close
  // request. closeSent keeps that to one request; it stays unset while there is no main window.
  // Past the limit neither the frame count nor the clock is stepped here.
  if (State.limit != 0 && State.current >= State.limit) {
    if (!State.closeSent && windows::Main()) {
      State.closeSent = true;
      events::CloseRequest();
      return true;
    }
    return false;
  }
  // Input for the coming frame is delivered before the count goes up. Returning true makes
  // PeekMessageA look at the queue again; the frame starts at a later dry call, once this input is
  // used up.
  if (script::DeliverFor(State.current + 1) && !queue::Empty()) return true;
  if (State.current > 0) {  // the end of a frame; start-up is not one
    clock::FrameBoundary();
    host::BetweenFrames(clock::IsVirtual());
  }
  // FrameBoundary has to finish the old frame before this point: it may step the virtual clock to
  // the next 1/60 s, and StartFrame then adds any scripted time on top.
  ++State.current;
  clock::StartFrame(State.current, script::TimeFor(State.current));
  return false;
}

}  // namespace plat::frames

namespace plat {
uint32_t CurrentFrame() { return frames::Current(); }
}  // namespace plat

namespace win {

namespace {

void PumpHost() {
  plat::Video().PollEvents();
  // The signal handler only sets a flag. The close message is posted from here because a handler
  // must not touch the queue.
  if (plat::events::TakeEndSignal()) plat::events::CloseRequest();
  plat::audio::Pump();
  for (int raises = plat::link::Poll(); raises > 0; --raises) {
    if (HWND main = plat::windows::Main()) SetForegroundWindow(main);
  }
}

}  // namespace

BOOL PeekMessageA(MSG* msg, HWND window, UINT low, UINT high, UINT removeFlags) {
  if (!msg) return FALSE;
  const bool remove = (removeFlags & PM_REMOVE) != 0;
  PumpHost();
  if (plat::queue::Take(msg, window, low, high, remove)) return TRUE;
  if (plat::queue::TakeQuit(msg)) return TRUE;
  // AtIdle may just have posted scripted input or the close request, hence the second Take. The
  // filter still applies, so this can end in FALSE as well.
  if (plat::frames::AtIdle() && plat::queue::Take(msg, window, low, high, remove)) return TRUE;
  return FALSE;
}

BOOL WaitMessage() {
  if (!plat::queue::Empty()) return TRUE;
  // On the virtual clock nothing is waited for. Otherwise the 100 ms cap gives the loop a turn
  // without any host event, so PumpHost can notice an end signal or a raise request.
  plat::Video().WaitEvents(plat::clock::IsVirtual() ? 0 : 100);
  return TRUE;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A null window is allowed and queued; DispatchMessageA later ignores such a message.
  if (window && !plat::windows::IsAlive(window)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  MSG msg;
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  // MessageTime, not timeGetTime: the latter counts towards the busy-wait threshold and is
  // recorded as the program's own clock read.
  msg.time = plat::clock::MessageTime();
  GetCursorPos(&msg.pt);
  plat::queue::Post(msg);
  return TRUE;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // IsAlive must come first, as it does not dereference the handle. Records of other processes'
  // windows have no proc and give 0.
  if (!plat::windows::IsAlive(window) || !window->proc) return 0;
  return window->proc(window, message, wParam, lParam);
}

void PostQuitMessage(int32_t exitCode) { plat::queue::PostQuit(exitCode); }

BOOL TranslateMessage(const MSG* msg) {
  // Character messages are not needed by anything built on this layer.
  return msg && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) ? TRUE : FALSE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// TRUE means the message has been dispatched here already, so the caller must not dispatch it
// again.
BOOL IsDialogMessageA(HWND dialog, MSG* msg) {
  if (!msg || !plat::windows::IsAlive(dialog) || !dialog->isDialog) return FALSE;
  if (msg->hwnd != dialog) return FALSE;
  DispatchMessageA(msg);
  return TRUE;
}

// Follow-up messages go through SendMessageA to the window's own procedure, which can intercept
// each step. Alt+F4 runs WM_SYSKEYDOWN, SC_CLOSE, WM_CLOSE, DestroyWindow if every step is passed
// on to here.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  bool& menuArmed = plat::queue::MenuArmed();
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_F4 && (lParam & (LPARAM{1} << 29))) {
        menuArmed = false;
        SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
      }
      // Bit 30 marks a key that was already down. Tapping Alt arms, and its release sends
      // SC_KEYMENU; in Alt+X the X arrives as another WM_SYSKEYDOWN and disarms, so releasing Alt
      // does nothing.
      menuArmed = (wParam == VK_MENU || wParam == VK_F10) && !(lParam & (LPARAM{1} << 30));
      return 0;
    case WM_KEYDOWN:
      menuArmed = false;
      return 0;
    case WM_SYSKEYUP:
    case WM_KEYUP:
      if ((wParam == VK_MENU || wParam == VK_F10) && menuArmed) {
        menuArmed = false;
        SendMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return 0;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of the command internally, so 0xF063 must still match
      // SC_CLOSE, 0xF060.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessageA(window, WM_CLOSE, 0, 0); break;
        case SC_KEYMENU: plat::queue::CountSystemMenu(); break;
        case SC_SCREENSAVE:
          plat::queue::AllowScreenSaver();
          plat::Video().SetScreenSaver(true);
          break;
        default: break;
      }
      return 0;
    case WM_SETCURSOR:
      SetCursor(LoadCursorA(nullptr, IDC_ARROW));
      return TRUE;
    default:
      return 0;
  }
}

}  // namespace win
