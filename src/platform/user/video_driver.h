// The seam between the portable services and a backend's window system. One
// implementation per backend folder; the headless one is the reference.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include "win/types.h"

namespace plat {

struct HostWindowSpec {
  std::string titleUtf8;
  win::RECT client{};  // screen coordinates of the client area (virtual desktop pixels)
  bool popup = false;  // borderless (fullscreen style)
  bool visible = false;
};

enum class BoxButtons { Ok, YesNo };
enum class BoxIcon { None, Information, Warning, Error, Question };

class VideoDriver {
 public:
  virtual ~VideoDriver() = default;
  virtual const char* Name() const = 0;

  // Desktop size in virtual pixels (what SM_CXSCREEN/SM_CYSCREEN report).
  virtual win::SIZE DesktopSize() = 0;

  virtual bool OpenWindow(const HostWindowSpec& spec) = 0;
  virtual void CloseWindow() = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual void SetMinimised(bool minimised) = 0;
  virtual void SetTopmost(bool topmost) = 0;
  virtual void Raise() = 0;
  virtual void MoveClientTo(int32_t screenX, int32_t screenY) = 0;

  // Turns host events into window messages (through the event functions of events.h).
  virtual void PollEvents() = 0;
  // Blocks until a host event may have arrived or the timeout passed.
  virtual void WaitEvents(uint32_t timeoutMs) = 0;

  virtual void SetCursorShown(bool shown) = 0;
  virtual void WarpCursor(int32_t clientX, int32_t clientY) = 0;
  virtual void ConfineCursor(const win::RECT* client) = 0;  // null frees
  virtual void SetTextInput(bool on) = 0;
  virtual void SetScreenSaver(bool allowed) = 0;

  // Shows a modal box; returns the chosen button (IDOK, IDYES, IDNO) or 0 when no
  // dialog can be shown here, in which case the message box service answers it on the terminal.
  virtual int32_t ShowMessageBox(const std::string& titleUtf8, const std::string& textUtf8, BoxButtons buttons,
                                 BoxIcon icon) = 0;
};

VideoDriver& Video();
void SetVideoDriver(std::unique_ptr<VideoDriver> driver);

std::unique_ptr<VideoDriver> MakeHeadlessVideo();
// Null when no display can be opened; `why` tells the reason.
std::unique_ptr<VideoDriver> MakeSdlVideo(std::string& why);
// SDL's video drivers for a window, unless the user chose one (SDL_VIDEODRIVER):
// on Linux the display servers that are named (DISPLAY, WAYLAND_DISPLAY), empty
// when none is; on Windows the desktop, always there.
std::string HostVideoDrivers();

}  // namespace plat
