/*
 * Lets a test drive the layer without a window or a person: it feeds input to the event code,
 * steers the clock and reads back what the services hold. Reset belongs first, because it restarts
 * the layer headless and so drops any script or frame limit set earlier. Most calls go straight to
 * one service.
 */
#include "plat/test.h"

#include "winmm/clock.h"
#include "user/events.h"
#include "layer/internal.h"
#include "kernel/instance_link.h"
#include "launcher/script.h"
#include "user/window_system.h"
#include "plat/platform.h"


namespace plat::test {

void Reset(uint32_t clockMs) {
  Options options;
  options.headless = true;
  std::string error;
  Start(options, error);
  // Start has already chosen the virtual clock, but without a time; this second call gives it
  // `clockMs`, so it has to come last.
  clock::UseVirtual(true, clockMs);
}

void SetClock(uint32_t ms) { clock::Set(ms); }
void AdvanceClock(uint32_t ms) { clock::Advance(ms); }
void SetAutoClock(bool on) { clock::SetAutoStep(on); }
void SetFrameLimit(uint32_t frames) { frames::SetLimit(frames); }

// Parses into a local list, so a bad script leaves the installed one in place. Errors carry the
// name "script", as in "script:3: reason"; `error` may be null.
bool UseScript(const std::string& text, std::string* error) {
  std::vector<script::Event> events;
  std::string why;
  if (!script::Parse(text, "script", events, why)) {
    if (error) *error = why;
    return false;
  }
  script::Use(std::move(events));
  return true;
}

void PressKey(win::UINT vk, bool repeat) { events::Key(vk, true, repeat); }
void ReleaseKey(win::UINT vk) { events::Key(vk, false, false); }
void MoveMouse(int32_t x, int32_t y) { events::MouseMove(x, y); }
void MouseDown(Button b) { events::MouseButton(b == Button::Left ? 0 : 1, true, false); }
void MouseUp(Button b) { events::MouseButton(b == Button::Left ? 0 : 1, false, false); }
// Sends the full sequence of press, release, press, release, with the double-click flag on the
// second press alone. A left double click is (0, down), (0, up), (0, down, double), (0, up).
void DoubleClick(Button b) {
  const int32_t n = b == Button::Left ? 0 : 1;
  events::MouseButton(n, true, false);
  events::MouseButton(n, false, false);
  events::MouseButton(n, true, true);
  events::MouseButton(n, false, false);
}
void ClickClose() { events::CloseRequest(); }
void SetFocus(bool focused) { events::Focus(focused); }
void MoveWindowTo(int32_t x, int32_t y) { events::Moved(x, y); }
void RequestScreenSaver() { events::ScreenSaverRequest(); }

const std::vector<ShownBox>& MessageBoxes() { return boxes::Shown(); }
void ClearMessageBoxes() { boxes::ClearShown(); }
void AnswerNextMessageBox(int32_t answer) { boxes::QueueAnswer(answer); }

// The two counts and the screen saver state are filled even without a main window; the other
// fields then keep their defaults.
WindowReport MainWindow() {
  WindowReport report;
  report.raiseCount = windows::RaiseCount();
  report.systemMenuCount = queue::SystemMenuCount();
  report.screenSaverAllowed = queue::ScreenSaverAllowed();
  win::HWND main = windows::Main();
  if (!main) return report;
  report.exists = true;
  report.visible = main->visible;
  report.topmost = main->topmost;
  report.minimised = main->minimised;
  report.title = main->title;
  report.outer = main->outer;
  report.client = main->client;
  return report;
}

int32_t CursorShowCount() { return mouse::ShowCount(); }
bool CursorVisible() { return mouse::Visible(); }
bool CursorConfined(win::RECT* rect) { return mouse::Confined(rect); }
bool TextInputEnabled() { return ime::IsEnabled(); }
int32_t BeepCount() { return beep::Beeps(); }

// The id returned here is the one the next three calls take. Reset clears joysticks only by way of
// Stop, when the layer was already started.
int32_t AttachJoystick() { return joystick::AttachVirtual(); }
void DetachJoystick(int32_t id) { joystick::DetachVirtual(id); }
void SetJoystickAxes(int32_t id, int16_t x, int16_t y) { joystick::SetVirtualAxes(id, x, y); }
void SetJoystickButton(int32_t id, int32_t button, bool down) { joystick::SetVirtualButton(id, button, down); }

void SetLockDirectory(const std::string& dir) { link::SetRuntimeDirectory(dir); }

}  // namespace plat::test
