// Test controls of the platform layer: what a test needs to drive the program
// as a user and a clock would, and to see what the program showed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "win/types.h"

namespace plat::test {

// Starts the headless backend afresh: no windows, empty queue, keys up, the
// virtual clock at `clockMs` and stepping by itself, no boxes recorded.
void Reset(uint32_t clockMs = 0);

// Virtual clock. Automatic stepping (one 1/60 s step per frame without a
// vertical-blank wait) can be switched off to drive time by hand.
void SetClock(uint32_t ms);
void AdvanceClock(uint32_t ms);
void SetAutoClock(bool on);
// After frame N the window is closed as a user would close it (0: never), as --frames does.
void SetFrameLimit(uint32_t frames);
// Input delivered before frame N runs, as a --script file gives it ("N EVENT" lines).
// Returns false (and the reason in `error`) when the script does not parse.
bool UseScript(const std::string& script, std::string* error = nullptr);

// Input, delivered as the window system would (queued messages, key table).
void PressKey(win::UINT virtualKey, bool repeat = false);
void ReleaseKey(win::UINT virtualKey);
void MoveMouse(int32_t clientX, int32_t clientY);
enum class Button { Left, Right };
void MouseDown(Button button);
void MouseUp(Button button);
void DoubleClick(Button button);  // down, up, double-click, up
void ClickClose();                // the window's close button
void SetFocus(bool focused);      // the application gains or loses focus
void MoveWindowTo(int32_t clientScreenX, int32_t clientScreenY);
void RequestScreenSaver();        // the system asks whether its screen saver may start

// Message boxes shown so far (CP932 texts as given) and the answers to give.
struct ShownBox {
  std::string title;
  std::string text;
  win::UINT flags = 0;
  int32_t answer = 0;
};
const std::vector<ShownBox>& MessageBoxes();
void ClearMessageBoxes();
void AnswerNextMessageBox(int32_t answer);  // IDOK, IDYES, IDNO ...

// What the layer did for the program.
struct WindowReport {
  bool exists = false;
  bool visible = false;
  bool topmost = false;
  bool minimised = false;
  std::string title;
  win::RECT outer{};   // screen coordinates
  win::RECT client{};  // screen coordinates
  int32_t raiseCount = 0;       // times brought to the front
  int32_t systemMenuCount = 0;  // times the system menu was entered from the keyboard
  bool screenSaverAllowed = false;
};
WindowReport MainWindow();
int32_t CursorShowCount();   // ShowCursor's display counter
bool CursorVisible();        // counter >= 0 and a cursor set
bool CursorConfined(win::RECT* rect = nullptr);
bool TextInputEnabled();
int32_t BeepCount();

// Joysticks (virtual devices of the real joystick layer). Returns the id 0, 1 ...
int32_t AttachJoystick();
void DetachJoystick(int32_t id);
void SetJoystickAxes(int32_t id, int16_t x, int16_t y);  // SDL range -32768..32767
void SetJoystickButton(int32_t id, int32_t button, bool down);  // button 0..3

// Lock files and the instance link live here (tests give each run its own).
void SetLockDirectory(const std::string& hostDirectory);

// Audio: while recording, the mixed output (16-bit stereo frames at the
// output's rate) is kept; the null device renders as the virtual clock moves.
void RecordAudio(bool on);
std::vector<int16_t> TakeRecordedAudio();
uint32_t AudioRate();  // the output's current rate
// The audio device goes away while in use: silence until the layer opens it again.
void LoseAudioDevice();
// The --audio-capture file stops at this many bytes of sound, as it would at the
// WAV format's 4 GB limit; 0 restores that limit.
void SetAudioCaptureLimit(uint64_t bytes);

}  // namespace plat::test
