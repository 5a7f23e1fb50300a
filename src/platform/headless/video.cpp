// The headless window system: no host window, a fixed virtual desktop, and
// the events a window manager would send on its own (focus on show).
#include "user/events.h"
#include "user/video_driver.h"

namespace plat {
namespace {

class HeadlessVideo final : public VideoDriver {
 public:
  const char* Name() const override { return "headless"; }
  win::SIZE DesktopSize() override { return {1920, 1080}; }

  bool OpenWindow(const HostWindowSpec& spec) override {
    open_ = true;
    visible_ = false;
    if (spec.visible) SetVisible(true);
    return true;
  }
  void CloseWindow() override {
    open_ = false;
    visible_ = false;
  }
  void SetVisible(bool visible) override {
    // A window that appears takes the focus, as on a desktop with nothing else running.
    if (visible && !visible_ && open_) events::Focus(true);
    visible_ = visible;
  }
  void SetMinimised(bool) override {}
  void SetTopmost(bool) override {}
  void Raise() override {}
  void MoveClientTo(int32_t, int32_t) override {}
  void PollEvents() override {}
  void WaitEvents(uint32_t) override {}
  void SetCursorShown(bool) override {}
  void WarpCursor(int32_t, int32_t) override {}
  void ConfineCursor(const win::RECT*) override {}
  void SetTextInput(bool) override {}
  void SetScreenSaver(bool) override {}
  int32_t ShowMessageBox(const std::string&, const std::string&, BoxButtons, BoxIcon) override { return 0; }

 private:
  bool open_ = false;
  bool visible_ = false;
};

}  // namespace

std::unique_ptr<VideoDriver> MakeHeadlessVideo() { return std::make_unique<HeadlessVideo>(); }

}  // namespace plat
