// The single-instance guard, cursor confinement and the orderly shutdown.
#include <string>

#include "om/display.h"
#include "om/shell.h"
#include "om/sound.h"
#include "om/sprites.h"
#include "om/text.h"
#include "win/kernel.h"
#include "win/user.h"

namespace omSystem {

int32_t CheckSingleInstance(const char* title) {
  const std::string name = std::string(title ? title : "") + ":OmMutex";
  AppState.InstanceMutex = win::CreateMutexA(nullptr, win::TRUE, name.c_str());
  // CreateMutexA also returns a handle when the mutex already exists, so only the error code tells
  // the cases apart, and it must be read before another call changes it.
  if (win::GetLastError() == win::ERROR_ALREADY_EXISTS) {
    win::SetForegroundWindow(win::FindWindowA("DEFAULT", title));
    return 0;
  }
  return 1;
}

int32_t IsWindowMode() { return ScreenState.Fullscreen == 0 ? 1 : 0; }

win::BOOL ClipCursorRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const win::RECT r{left, top, right, bottom};
  const win::BOOL result = win::ClipCursor(&r);
  AppState.CursorClipped = 1;
  return result;
}

win::BOOL ClipCursorToScreen() {
  if (ScreenState.Fullscreen) return ClipCursorRect(0, 0, ScreenState.ScreenWidth, ScreenState.ScreenHeight);
  // ClipCursor takes screen coordinates: a window at 100, 50 with a 640 by 480 screen gives 100,
  // 50, 740, 530.
  return ClipCursorRect(AppState.WindowX, AppState.WindowY, AppState.WindowX + ScreenState.ScreenWidth,
                        AppState.WindowY + ScreenState.ScreenHeight);
}

win::BOOL UnclipCursor() {
  const win::BOOL result = win::ClipCursor(nullptr);
  AppState.CursorClipped = 0;
  return result;
}

int32_t IsCursorClipped() { return AppState.CursorClipped; }

int32_t Shutdown() {
  if (AppState.ShutdownDone) return 1;
  // Set before anything is released, so a repeated call returns at the top and frees nothing
  // twice.
  AppState.ShutdownDone = 1;
  UnclipCursor();
  omDraw::FreeFontDescriptor();
  omSound::Release();
  omDraw::ReleaseAll();
  if (AppState.InstanceMutex) {
    win::ReleaseMutex(AppState.InstanceMutex);
    AppState.InstanceMutex = nullptr;
  }
  // State 0 means the shutdown did not start from WM_CLOSE, so the window must still be told to
  // close. WM_CLOSE sets 1 before calling here, which prevents a second message; state 2 then lets
  // it go straight to DestroyWindow.
  if (AppState.ShutdownState == 0) win::PostMessageA(AppState.MainWindow, win::WM_CLOSE, 0, 0);
  AppState.ShutdownState = 2;
  return 1;
}

}  // namespace omSystem
