// The program's entry point and the message-driven main loop.
#include <cstdlib>
#include <iterator>
#include <ctime>

#include "om/display.h"
#include "om/effects.h"
#include "om/game.h"
#include "om/shell.h"
#include "om/sprites.h"
#include "shell/fixed_text.h"
#include "shell/report.h"
#include "win/entry.h"
#include "win/gdi.h"
#include "win/mm.h"
#include "win/user.h"

namespace {

const char* WindowTitle() {
  const char* title = GameTitle;  // null, or empty on Windows, when the game leaves it out (see om/game.h)
  return title && *title ? title : "Pilefall";
}
constexpr char ClassName[] = "DEFAULT";

using FrameFunction = void (*)();

FrameFunction SceneFunction(int32_t scene) {
  static constexpr FrameFunction Scenes[] = {nullptr,     Scene1Frame, Scene2Frame, Scene3Frame, Scene4Frame,
                                             Scene5Frame, Scene6Frame, Scene7Frame, Scene8Frame, Scene9Frame};
  // Scene 0 and numbers past the table give null, and RunFrame then calls no scene function.
  if (scene < 1 || scene >= static_cast<int32_t>(std::size(Scenes))) return nullptr;
  return Scenes[scene];  // null for a scene the game has no function for
}

win::HWND CreateMainWindow(win::HINSTANCE instance, int32_t showCommand) {
  using namespace win;
  HWND window;
  if (ScreenState.Fullscreen) {
    window = CreateWindowExA(0, ClassName, WindowTitle(), WS_POPUP | WS_SYSMENU, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                             GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, instance, nullptr);
  } else {
    // CreateWindowExA takes the outer size, so borders and caption are added to the wanted client
    // area.
    const int32_t w = GetSystemMetrics(SM_CXBORDER) + AppState.ClientWidth + GetSystemMetrics(SM_CXEDGE) +
                      GetSystemMetrics(SM_CXDLGFRAME);
    const int32_t h = GetSystemMetrics(SM_CYCAPTION) + AppState.ClientHeight + GetSystemMetrics(SM_CYEDGE) +
                      GetSystemMetrics(SM_CYBORDER) + GetSystemMetrics(SM_CYDLGFRAME);
    const int32_t x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
    const int32_t y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    window = CreateWindowExA(0, ClassName, WindowTitle(), WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, x, y, w, h, nullptr,
                             nullptr, instance, nullptr);
  }
  if (!window) return nullptr;
  // Bit 4 hides the window whatever show command the program was started with.
  ShowWindow(window, (AppState.WindowOptions & 4) ? SW_HIDE : showCommand);
  UpdateWindow(window);
  if (!ScreenState.Fullscreen) {
    if (AppState.WindowOptions & 1) SetWindowPos(window, window, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    else SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
  return window;
}

void RunFrame() {
  const uint32_t now = win::timeGetTime();
  // The unsigned subtraction stays right when the timer wraps: from 0xFFFFFFF0 to 0x10 is 32 ms,
  // or 0.032 seconds.
  FrameState.FrameSeconds = static_cast<float>(static_cast<uint32_t>(now - FrameState.LastTick) / 1000.0);
  FrameState.LastTick = now;
  InputState.MouseDX = InputState.MouseX - InputState.PrevMouseX;
  InputState.MouseDY = InputState.MouseY - InputState.PrevMouseY;
  // The first scene has no earlier frame that could announce it, so SceneChanged is set here,
  // before its function runs.
  if (FrameState.PreviousScene == 0 && FrameState.CurrentScene != 0) {
    FrameState.SceneChanged = 1;
    FrameState.PreviousScene = FrameState.CurrentScene;
  }
  if (FrameState.FrameSuspended == 0) {
    // During a transition Present runs in place of the scene function. Once Direction reads 0
    // afterwards, the next scene becomes current, and the comparison below notices the change.
    if (TransitionState.Direction == 1) {
      omDraw::Present();
      if (TransitionState.Direction == 0) FrameState.CurrentScene = FrameState.NextScene;
    } else {
      FrameState.FrameStartTime = now;
      if (FrameFunction frame = SceneFunction(FrameState.CurrentScene)) frame();
    }
  }
  // If scene 1 sets CurrentScene to 2 in its frame, SceneChanged becomes 1 here, stays 1 through
  // scene 2's first frame and returns to 0 after it.
  if (FrameState.CurrentScene != FrameState.PreviousScene) {
    FrameState.SceneChanged = 1;
    // A wipe still active when the scene changes is ended here, and the clip rectangle is set from
    // WipeRect so the new scene does not inherit a partial one.
    if (WipeState > 0) {
      ClipRect = WipeRect;
      WipeState = 0;
    }
  } else {
    FrameState.SceneChanged = 0;
  }
  FrameState.PreviousScene = FrameState.CurrentScene;
  if (now >= FrameState.BlinkDeadline) {
    FrameState.Blink = !FrameState.Blink;
    // Blink is on for 1000 ms and off for 200. The deadline counts from now, so a long pause
    // causes one change and not a burst of them.
    FrameState.BlinkDeadline = now + (FrameState.Blink ? 1000 : 200);
  }
  // These resets come after the scene function, which has to see the movement and the presses
  // first. A press therefore lasts for one frame, while LeftDown and RightDown stay set as long as
  // the button is held.
  InputState.PrevMouseX = InputState.MouseX;
  InputState.PrevMouseY = InputState.MouseY;
  InputState.LeftPressed = InputState.RightPressed = 0;
  InputState.LeftDoubleClick = InputState.RightDoubleClick = 0;
  if (!ScreenState.Fullscreen && !AppState.MessageBoxOpen) {
    win::POINT p;
    win::GetCursorPos(&p);
    // In a window the cursor is hidden over the client area and shown outside it. ShowCursor is
    // called only when that changes, because Windows counts the calls.
    const bool inside = AppState.WindowX <= p.x && p.x < AppState.WindowX + AppState.ClientWidth &&
                        AppState.WindowY <= p.y && p.y < AppState.WindowY + AppState.ClientHeight;
    if (inside && AppState.CursorVisible) {
      win::ShowCursor(win::FALSE);
      AppState.CursorVisible = 0;
    } else if (!inside && !AppState.CursorVisible) {
      win::ShowCursor(win::TRUE);
      AppState.CursorVisible = 1;
    }
  }
}

}  // namespace

int32_t WinMain(win::HINSTANCE instance, win::HINSTANCE, char* commandLine, int32_t showCommand) {
  using namespace win;
  // Must come before CheckSingleInstance: it replaces the whole AppState record and would wipe out
  // the mutex handle stored there.
  omSystem::InitState();
  shell::ResetErrorCount();
  if (!omSystem::CheckSingleInstance(WindowTitle())) return 0;
  // The field holds 263 bytes; a longer command line is cut there, never inside a double-byte character.
  fixedtext::CopyCut(AppState.CommandLine, commandLine ? commandLine : "");

  WNDCLASSA wc{};
  // Without CS_DBLCLKS Windows sends no double-click messages, and WindowProc handles both
  // buttons' double-clicks.
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = omSystem::WindowProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, "MAIN");
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszMenuName = ClassName;
  wc.lpszClassName = ClassName;
  RegisterClassA(&wc);

  // 3 is bits 1 and 2: the window is not made topmost, and frames go on while the program is
  // inactive. This and the next three values must be set before CreateMainWindow, which reads
  // them; InitState left Fullscreen at 1.
  AppState.WindowOptions = 3;
  ScreenState.Fullscreen = 0;
  AppState.ClientWidth = 640;
  AppState.ClientHeight = 480;
  AppState.CursorClipMode = 0;
  AppState.MainWindow = CreateMainWindow(instance, showCommand);
  if (!AppState.MainWindow) return 0;
  AppState.Instance = instance;
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  omSystem::EnableIme(0);
  StartPlay();
  // Keeps the time StartPlay took out of the first frame's length.
  omSystem::ResetFrameClock();
  OnActivate(0);

  MSG msg;
  for (;;) {
    // Each message leads back to this test, so a frame runs only once the queue is empty.
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) break;
      if (!AppState.DialogMode) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      } else {
        // Active becoming nonzero during dialog mode is the signal to close the dialog.
        if (AppState.Active) DestroyWindow(AppState.DialogWindow);
        // A message IsDialogMessageA has processed must not be translated or dispatched again, so
        // only the others go on.
        if (IsDialogMessageA(AppState.DialogWindow, &msg)) {
          if (!AppState.CursorVisible) {
            ShowCursor(TRUE);
            AppState.CursorVisible = 1;
          }
        } else {
          TranslateMessage(&msg);
          DispatchMessageA(&msg);
        }
      }
      continue;
    }
    // Sleeps until a new message arrives, so an inactive program does not use the processor in an
    // empty loop.
    if (!AppState.Active && !(AppState.WindowOptions & 2)) {
      WaitMessage();
      continue;
    }
    RunFrame();
  }
  // The exit status tells a caller that the run showed an error box.
  return shell::ErrorWasReported() ? 1 : 0;
}
