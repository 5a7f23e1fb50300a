// omSystem: the application shell. Window, main loop and scenes, frame timing
// and wait timers, message boxes, the error report, the debug log, system
// queries and settings files.
#pragma once
#include <cstdint>

#include "win/types.h"
#include "win/user.h"

// The application and its window.
struct AppStateRecord {
  win::HWND MainWindow = nullptr;
  win::HINSTANCE Instance = nullptr;
  uint32_t WindowOptions = 0;  // bit 1 ordinary z-order, bit 2 run while inactive, bit 4 start hidden
  int32_t ClientWidth = 640, ClientHeight = 480;
  int32_t WindowX = 0, WindowY = 0;
  int32_t Active = 0;
  int32_t DialogMode = 0;
  win::HWND DialogWindow = nullptr;
  int32_t MessageBoxOpen = 0;
  int32_t CursorVisible = 1;
  int32_t CursorClipMode = 0;
  int32_t CursorClipped = 0;
  int32_t ImeEnabled = 0;
  int32_t ShutdownState = 0;  // 0 running, 1 closing by WM_CLOSE, 2 shutdown done
  int32_t ShutdownDone = 0;
  win::HANDLE InstanceMutex = nullptr;
  char CommandLine[264] = {};
  int32_t ErrorFlag = 0;
  char DataRoot[256] = {};  // no trailing backslash; empty without redirection
};
extern AppStateRecord AppState;

// Per-frame timing and scene numbers.
struct FrameStateRecord {
  float FrameSeconds = 0.0f;
  uint32_t LastTick = 0;
  uint32_t FrameStartTime = 0;
  int32_t Blink = 1;
  uint32_t BlinkDeadline = 0;
  int32_t CurrentScene = 0;
  int32_t PreviousScene = 0;
  int32_t NextScene = 0;
  int32_t SceneChanged = 0;
  int32_t FrameSuspended = 0;
};
extern FrameStateRecord FrameState;

// Mouse and keyboard as the window procedure stores them.
struct InputStateRecord {
  int32_t MouseX = 0, MouseY = 0;
  int32_t MouseDX = 0, MouseDY = 0;
  int32_t PrevMouseX = 0, PrevMouseY = 0;
  int32_t LeftDown = 0, RightDown = 0;
  int32_t LeftPressed = 0, RightPressed = 0;
  int32_t LeftDoubleClick = 0, RightDoubleClick = 0;
  int32_t LeftClicked = 0, RightClicked = 0;
  int32_t HeldButton = 0;
  int32_t LastButton = 0;
  uint32_t HeldKey = 0;
  uint32_t LastKey = 0;
  int32_t KeyCapture = 0;
  uint32_t CapturedKey = 0;
  int32_t CapturedLeftButton = 0;
  int32_t ShiftToggle = 0;
  uint32_t CountedKey = 0;
  uint32_t KeyCount = 0;
  int32_t SysKeyMode = 0;
};
extern InputStateRecord InputState;

// Eleven wait deadlines (slot 0 unused, 1..10 the game's, 11 the busy wait).
constexpr uint32_t WaitCleared = 999999999;
constexpr int32_t WaitSlots = 11;
extern uint32_t WaitTable[WaitSlots + 1];

// Hot-key ids the window procedure turns into key-downs.
constexpr win::WPARAM HotKeyPrintScreen = 0xBF01;  // -> key 44
constexpr win::WPARAM HotKeyAlternate = 0xBF02;    // -> key 257

// The error report every operation uses: beep, box titled "エラー発生", error flag.
int32_t ReportError(const char* location, const char* message, int32_t code);
// The program's directory with a trailing backslash; `redirect` 1 applies the data root.
const char* ExeDirectory(int32_t redirect);

namespace omSystem {

// Entry point, window and main loop
void InitState();
int32_t CheckSingleInstance(const char* title);
win::LRESULT WindowProc(win::HWND window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
void SetActive(int32_t flag);
win::BOOL EnableIme(int32_t flag);
void KeyDown(uint32_t key);
int32_t Shutdown();
int32_t IsWindowMode();
win::BOOL ClipCursorRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
win::BOOL ClipCursorToScreen();
win::BOOL UnclipCursor();
int32_t IsCursorClipped();

// Frame timing and timers
int32_t SetWait(int32_t slot, uint32_t milliseconds);
int32_t InitWait(int32_t slot);
int32_t CheckWait(int32_t slot);
void ResetFrameClock();
void UpdateFrameClock();
void BusyWait(uint32_t milliseconds);
int32_t ResetWaits();

// Message boxes, error reports and debug log
void Message(const char* format, ...) __attribute__((format(printf, 1, 2)));
int32_t Ask(const char* format, ...) __attribute__((format(printf, 1, 2)));
int32_t HasError();
int32_t ExitOnError();
void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// System queries and settings files
void LoadDataRoot(const char* fileName);
void SaveNumber(const char* fileName, int32_t value);
int32_t LoadNumber(const char* fileName);
int32_t SaveValue(const char* fileName, int32_t value);
int32_t LoadValue(const char* fileName);
int32_t CheckColorDepth(const char* settingsFile);
int32_t GetDisplayBits();
uint32_t GetDiskFree(char driveLetter);
uint32_t GetFreeMemory();
win::BOOL SetMousePos(int32_t x, int32_t y);
const char* CommandLine();
void GetDate(int32_t* year, int32_t* month, int32_t* day, char* weekday);
void GetTime(int32_t* hour, int32_t* minute, int32_t* second);
int32_t GetOsVersion();

}  // namespace omSystem
