// The window records and message queue, shared by the files that
// implement the window services. Nothing above the platform layer sees this.
#pragma once
#include <deque>
#include <memory>
#include <string>
#include <vector>
#include "win/user.h"

struct win::Window {
  std::string className;
  std::string title;  // CP932
  win::WNDPROC proc = nullptr;
  win::UINT classStyle = 0;
  win::DWORD style = 0;
  win::RECT outer{};   // screen coordinates
  win::RECT client{};  // screen coordinates
  bool alive = true;
  bool isMain = false;    // the top-level window that has the host window
  bool isDialog = false;
  bool visible = false;
  bool topmost = false;
  bool minimised = false;
  std::string remoteLink;  // set for a window of another process found by FindWindowA
};

namespace plat::windows {

// Frame sizes added around the client area of a captioned window.
constexpr int32_t BorderWidth = 1, EdgeWidth = 2, DialogFrameWidth = 3, CaptionHeight = 19;

win::HWND Main();  // the main window, null when there is none
bool IsAlive(win::HWND window);
win::Window* FindLocal(const char* className, const char* title);
void MoveClient(win::Window& window, int32_t screenX, int32_t screenY);
void Reset();
void CountRaise();
bool HostWindowFailed();
int32_t RaiseCount();

}  // namespace plat::windows

namespace plat::queue {

void Post(const win::MSG& msg);
void Reset();
bool Empty();

}  // namespace plat::queue

namespace plat::frames {

void Reset();
void SetLimit(uint32_t frames);
uint32_t Current();

}  // namespace plat::frames
