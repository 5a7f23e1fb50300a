// The main window's procedure and the key-down hook.
#include "om/display.h"
#include "om/game.h"
#include "om/midi.h"
#include "om/shell.h"
#include "win/mci.h"
#include "win/user.h"

namespace omSystem {

// While this is 0, the main loop sleeps between messages unless bit 2 of WindowOptions is set.
void SetActive(int32_t flag) { AppState.Active = flag; }

win::BOOL EnableIme(int32_t flag) {
  const win::BOOL result = win::WINNLSEnableIME(nullptr, flag ? win::TRUE : win::FALSE);
  AppState.ImeEnabled = flag;
  return result;
}

void KeyDown(uint32_t key) {
  // A visible overlay takes the key for itself, so HeldKey and LastKey keep their values. Escape
  // shuts the program down in both cases.
  if (OverlayState.Visible) {
    OverlayState.ScrollKey = key;
  } else {
    InputState.HeldKey = key;
    InputState.LastKey = key;
  }
  if (key == win::VK_ESCAPE) Shutdown();
}

win::LRESULT WindowProc(win::HWND window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
  using namespace win;
  switch (message) {
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_MOVE: {
      AppState.WindowX = LOWORD(static_cast<uintptr_t>(lParam));
      AppState.WindowY = HIWORD(static_cast<uintptr_t>(lParam));
      // LOWORD and HIWORD give unsigned values, but a window can lie left of or above the screen's
      // origin: 65526 becomes -10.
      if (AppState.WindowX > 32768) AppState.WindowX -= 65536;
      if (AppState.WindowY > 32768) AppState.WindowY -= 65536;
      // Kept in step with the window so that the target rectangle for presenting follows each
      // move.
      ScreenState.PresentDestRect = {AppState.WindowX, AppState.WindowY, AppState.WindowX + ScreenState.ScreenWidth,
                                     AppState.WindowY + ScreenState.ScreenHeight};
      if (AppState.CursorClipMode) ClipCursorToScreen();
      break;
    }
    case WM_CLOSE:
      // State 1 tells Shutdown that the close is already under way. DestroyWindow then brings
      // WM_DESTROY, whose quit message ends the main loop.
      if (AppState.ShutdownState == 0) AppState.ShutdownState = 1;
      if (AppState.ShutdownState < 2) Shutdown();
      DestroyWindow(window);
      return 0;
    case WM_ACTIVATEAPP:
      if (wParam == 0) {
        SetActive(0);
        if (!AppState.CursorVisible) {
          ShowCursor(TRUE);
          AppState.CursorVisible = 1;
        }
        if (AppState.CursorClipMode) UnclipCursor();
      } else if (!AppState.DialogMode) {
        SetActive(1);
        ResetFrameClock();
        if (AppState.CursorClipMode) ClipCursorToScreen();
        OnActivate(1);
      }
      return 0;
    case WM_SETCURSOR:
      // Returning TRUE keeps Windows from setting the class cursor again. An open message box is
      // exempt because the player needs a cursor to answer it.
      if (ScreenState.Fullscreen && !AppState.MessageBoxOpen) {
        SetCursor(nullptr);
        return TRUE;
      }
      break;
    case WM_SYSKEYDOWN:
      // Mode 0 swallows every system key, so Alt+F4 never reaches DefWindowProcA; mode 2 swallows
      // only Alt itself. What is left is handled like an ordinary key below.
      if (InputState.SysKeyMode == 0) return 0;
      if (InputState.SysKeyMode == 2 && wParam == VK_MENU) return 0;
      [[fallthrough]];
    case WM_KEYDOWN:
      if (InputState.KeyCapture) InputState.CapturedKey = static_cast<uint32_t>(wParam);
      else KeyDown(static_cast<uint32_t>(wParam));
      break;
    case WM_KEYUP:
      // Only the key being released is cleared: with A held, then B pressed, letting go of A
      // leaves B as HeldKey.
      if (InputState.HeldKey == wParam) InputState.HeldKey = 0;
      if (OverlayState.ScrollKey == wParam) OverlayState.ScrollKey = 0;
      if (InputState.CapturedKey == wParam) InputState.CapturedKey = 0;
      if (wParam == VK_SHIFT) InputState.ShiftToggle = !InputState.ShiftToggle;
      if (InputState.CountedKey == wParam) ++InputState.KeyCount;
      break;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of wParam internally, so they are masked off before
      // comparing. Returning 0 keeps the screen saver from starting.
      if ((wParam & 0xFFF0) == SC_SCREENSAVE) return 0;
      break;
    case WM_MOUSEMOVE:
      InputState.MouseX = LOWORD(static_cast<uintptr_t>(lParam));
      InputState.MouseY = HIWORD(static_cast<uintptr_t>(lParam));
      break;
    case WM_LBUTTONDOWN:
      if (InputState.KeyCapture) {
        InputState.CapturedLeftButton = 1;
      } else {
        // LeftDown lasts until the button comes up and LeftPressed until the end of the next
        // RunFrame; neither place clears LeftClicked.
        InputState.LeftDown = InputState.LeftPressed = InputState.LeftClicked = 1;
        InputState.HeldButton = InputState.LastButton = 1;
      }
      break;
    case WM_LBUTTONUP:
      InputState.LeftDown = 0;
      if (InputState.HeldButton == 1) InputState.HeldButton = 0;
      InputState.CapturedLeftButton = 0;
      break;
    case WM_LBUTTONDBLCLK:
      if (!InputState.KeyCapture) InputState.LeftDoubleClick = 1;
      return 0;
    case WM_RBUTTONDOWN:
      if (!InputState.KeyCapture) {
        InputState.RightDown = InputState.RightPressed = InputState.RightClicked = 1;
        InputState.HeldButton = InputState.LastButton = 2;
      }
      break;
    case WM_RBUTTONUP:
      InputState.RightDown = 0;
      if (InputState.HeldButton == 2) InputState.HeldButton = 0;
      break;
    case WM_RBUTTONDBLCLK:
      if (!InputState.KeyCapture) InputState.RightDoubleClick = 1;
      // With clip mode on, a right double-click switches the cursor's confinement off and on
      // again.
      if (AppState.CursorClipMode) {
        if (AppState.CursorClipped) UnclipCursor();
        else ClipCursorToScreen();
      }
      return 0;
    case WM_HOTKEY:
      if (!InputState.KeyCapture) {
        // Hot keys are fed in as key codes. 257 is above the range of virtual-key codes, so no
        // ordinary key can be mistaken for it.
        if (wParam == HotKeyPrintScreen) KeyDown(44);
        else if (wParam == HotKeyAlternate) KeyDown(257);
      }
      return 0;
    case MM_MCINOTIFY:
      if (wParam == MCI_NOTIFY_SUCCESSFUL && MidiState.Open) {
        char reply[32] = {};
        mciSendStringA("status midi mode", reply, sizeof reply, nullptr);
        // The notification counts only if the device has really come to rest: "stopped" matches
        // the two letters, "playing" does not.
        if (reply[0] == 's' && reply[1] == 't') omSound::OnMidiNotify();
      }
      break;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace omSystem
