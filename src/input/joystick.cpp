// Two joysticks through the platform's joystick positions: raw buttons and
// position, button edges and hold ramps, directions and analog axes.
#include <cmath>
#include <initializer_list>

#include "om/display.h"
#include "om/input.h"
#include "om/shell.h"
#include "win/mm.h"

// Polls the joysticks through joyGetPosEx and turns each reading into button states, edges, hold
// ramps, directions or a simulated analog axis. The plain button, direction and position queries
// keep nothing between calls, while edges, ramps and axes live in this array and advance on every
// query, so each is meant to be asked for once per frame. Directions are measured against the
// centres stored by CalibrateJoystick. Ramps and axes move by FrameState.FrameSeconds times speeds
// that stay zero until SetJoystickSpeeds is called.
JoystickStateRecord JoystickState[JoystickCount];

namespace {

bool Valid(int32_t j) { return j >= 0 && j < JoystickCount; }

// Checks the index before anything else, so callers may index JoystickState[j] once this has
// succeeded.
bool Read(int32_t j, win::DWORD flags, win::JOYINFOEX& info) {
  if (!Valid(j)) return false;
  info = {};
  // joyGetPosEx requires the structure size to be filled in, and the flags choose which fields it
  // returns.
  info.dwSize = sizeof(win::JOYINFOEX);
  info.dwFlags = flags;
  return win::joyGetPosEx(static_cast<win::UINT>(j), &info) == win::JOYERR_NOERROR;
}

bool ReadButtons(int32_t j, win::DWORD& buttons) {
  win::JOYINFOEX info;
  if (!Read(j, win::JOY_RETURNBUTTONS, info)) return false;
  buttons = info.dwButtons;
  return true;
}

// Button 1 is bit 0; the range test comes first so that the shift count is never negative.
bool Pressed(win::DWORD buttons, int32_t button) { return button >= 1 && button <= 4 && (buttons >> (button - 1)) & 1; }

// The keyboard's edge rule, with the same transition, overlay and capture conditions.
KeyState NextEdge(KeyState edge, bool down) {
  // Down, down, up, up from rest gives 1, 3, 2, 0.
  if (down) edge = edge == 0 ? 1 : 3;
  else edge = (edge == 1 || edge == 3) ? 2 : 0;
  // Forcing 0 here means a button still held when the block ends reads as a new press, 1, at the
  // next poll.
  if (TransitionState.Step != 0 || OverlayState.Visible || InputState.KeyCapture) edge = 0;
  return edge;
}

// The middle zone runs from half the centre to one and a half times it: with centre 32767,
// positions up to 16383 give -1 and those from 49150 give 1.
int32_t Direction(int32_t centre, int32_t position) {
  const int32_t half = centre / 2;
  if (position <= half) return -1;
  if (position >= half + centre) return 1;
  return 0;
}

bool ReadDirection(int32_t j, int32_t& dx, int32_t& dy) {
  win::JOYINFOEX info;
  dx = dy = 0;
  if (!Read(j, win::JOY_RETURNX | win::JOY_RETURNY | win::JOY_USEDEADZONE, info)) return false;
  dx = Direction(JoystickState[j].CentreX, static_cast<int32_t>(info.dwXpos));
  dy = Direction(JoystickState[j].CentreY, static_cast<int32_t>(info.dwYpos));
  return true;
}

// The speed is in units per second: at 50, a held button reaches the cap of 100 after two seconds,
// and one released poll drops it to 0.
void UpdateRamp(JoystickStateRecord& s, int32_t index, bool pressed) {
  float& ramp = s.Ramp[index];
  if (pressed) {
    ramp += s.RampSpeed * FrameState.FrameSeconds;
    if (ramp >= 100.0f) ramp = 100.0f;
  } else {
    ramp = 0.0f;
  }
}

void MoveAxis(float& a, int32_t d, float speed) {
  const float step = speed * FrameState.FrameSeconds;
  if (d != 0) {
    a += static_cast<float>(d) * step;
    if (a >= 100.0f) a = 100.0f;
    if (a <= -100.0f) a = -100.0f;
    return;
  }
  // With no direction the value glides back at the same speed and stops at zero instead of
  // crossing it: 3 with a step of 5 becomes 0, not -2.
  if (a > 0.0f) {
    a -= step;
    if (a < 0.0f) a = 0.0f;
  }
  if (a < 0.0f) {
    a += step;
    if (a > 0.0f) a = 0.0f;
  }
}

// Reads the buttons once and gives each of the four outputs `value(index, pressed)`,
// or 0 for all four (state untouched) when the joystick is unreadable.
template <typename Value>
void ForEachButton(int32_t j, std::initializer_list<int32_t*> outs, Value value) {
  win::DWORD buttons = 0;
  const bool ok = ReadButtons(j, buttons);
  int32_t i = 0;
  for (int32_t* out : outs) {
    // The rule runs even where the output pointer is null, so edges and ramps of buttons the
    // caller ignores still advance.
    const int32_t v = ok ? value(i, Pressed(buttons, i + 1)) : 0;
    if (out) *out = v;
    ++i;
  }
}

}  // namespace

namespace omSystem {

void InitJoystick() {
  win::joyConfigChanged(0);
  CalibrateJoystick();
  for (auto& s : JoystickState) {
    s.AxisX = s.AxisY = s.AxisSpeed = s.RampSpeed = 0.0f;
    for (int i = 0; i < 4; ++i) {
      s.Ramp[i] = 0.0f;
      s.Edge[i] = 0;
    }
  }
}

// Whatever position the stick has now becomes its centre, so it must be at rest during this call.
void CalibrateJoystick() {
  for (int32_t j = 0; j < JoystickCount; ++j) {
    win::JOYINFOEX info;
    if (Read(j, win::JOY_RETURNALL | win::JOY_USEDEADZONE, info)) {
      JoystickState[j].CentreX = static_cast<int32_t>(info.dwXpos);
      JoystickState[j].CentreY = static_cast<int32_t>(info.dwYpos);
    } else {
      JoystickState[j].CentreX = JoystickState[j].CentreY = 0;
    }
  }
}

void ResetJoystickRamps() {
  for (auto& s : JoystickState) {
    s.AxisX = s.AxisY = 0.0f;
    for (float& r : s.Ramp) r = 0.0f;
  }
}

void SetJoystickSpeeds(int32_t j, float axisSpeed, float rampSpeed) {
  if (!Valid(j)) return;
  JoystickState[j].AxisSpeed = axisSpeed;
  JoystickState[j].RampSpeed = rampSpeed;
}

void GetJoystickCentre(int32_t j, int32_t* x, int32_t* y) {
  if (!Valid(j)) return;
  if (x) *x = JoystickState[j].CentreX;
  if (y) *y = JoystickState[j].CentreY;
}

int32_t JoyButton(int32_t j, int32_t button) {
  win::DWORD buttons = 0;
  return ReadButtons(j, buttons) && Pressed(buttons, button) ? 1 : 0;
}

// Shares its stored edge with JoyButtonEdges, so using both in one frame advances the button twice
// and turns a 1 into a 3.
KeyState JoyButtonEdge(int32_t j, int32_t button) {
  win::DWORD buttons = 0;
  if (button < 1 || button > 4 || !ReadButtons(j, buttons)) return 0;
  KeyState& edge = JoystickState[j].Edge[button - 1];
  edge = NextEdge(edge, Pressed(buttons, button));
  return edge;
}

void JoyButtons(int32_t j, int32_t* b1, int32_t* b2, int32_t* b3, int32_t* b4) {
  ForEachButton(j, {b1, b2, b3, b4}, [](int32_t, bool pressed) { return pressed ? 1 : 0; });
}

void JoyButtonEdges(int32_t j, KeyState* b1, KeyState* b2, KeyState* b3, KeyState* b4) {
  ForEachButton(j, {b1, b2, b3, b4}, [j](int32_t i, bool pressed) {
    KeyState& edge = JoystickState[j].Edge[i];
    edge = NextEdge(edge, pressed);
    return edge;
  });
}

int32_t JoyButtonRamp(int32_t j, int32_t button) {
  if (!Valid(j) || button < 1 || button > 4) return 0;
  // An unreadable joystick counts as released here and resets the ramp, whereas JoyButtonRamps
  // returns 0 and keeps it.
  UpdateRamp(JoystickState[j], button - 1, JoyButton(j, button) != 0);
  return static_cast<int32_t>(JoystickState[j].Ramp[button - 1]);
}

void JoyButtonRamps(int32_t j, int32_t* b1, int32_t* b2, int32_t* b3, int32_t* b4) {
  ForEachButton(j, {b1, b2, b3, b4}, [j](int32_t i, bool pressed) {
    UpdateRamp(JoystickState[j], i, pressed);
    return static_cast<int32_t>(JoystickState[j].Ramp[i]);
  });
}

void JoyDirection(int32_t j, int32_t* dx, int32_t* dy) {
  int32_t x = 0, y = 0;
  ReadDirection(j, x, y);
  if (dx) *dx = x;
  if (dy) *dy = y;
}

// Numbers follow the numeric keypad, with smaller y as up: left and up is 4 + 3 = 7, right and
// down is 6 - 3 = 3, and centred or unreadable is 5.
int32_t JoyDirection9(int32_t j) {
  int32_t dx = 0, dy = 0;
  if (!ReadDirection(j, dx, dy)) return 5;
  const int32_t base = dx == 0 ? 5 : dx < 0 ? 4 : 6;
  if (dx == 0 && dy == 0) return 5;
  if (dx == 0) return dy < 0 ? 8 : 2;
  return base + (dy < 0 ? 3 : dy > 0 ? -3 : 0);
}

void JoyPosition(int32_t j, int32_t* x, int32_t* y) {
  win::JOYINFOEX info;
  const bool ok = Read(j, win::JOY_RETURNX | win::JOY_RETURNY | win::JOY_USEDEADZONE, info);
  if (x) *x = ok ? static_cast<int32_t>(info.dwXpos) : 0;
  if (y) *y = ok ? static_cast<int32_t>(info.dwYpos) : 0;
}

void JoyAnalog(int32_t j, int32_t* x, int32_t* y) {
  int32_t dx = 0, dy = 0;
  // A failed read reports 0 but leaves the stored axes alone, so they resume from their old
  // values.
  if (!ReadDirection(j, dx, dy)) {
    if (x) *x = 0;
    if (y) *y = 0;
    return;
  }
  JoystickStateRecord& s = JoystickState[j];
  MoveAxis(s.AxisX, dx, s.AxisSpeed);
  MoveAxis(s.AxisY, dy, s.AxisSpeed);
  if (x) *x = static_cast<int32_t>(std::trunc(s.AxisX));
  if (y) *y = static_cast<int32_t>(std::trunc(s.AxisY));
}

}  // namespace omSystem
