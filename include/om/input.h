// omSystem input: four-state key edges, triggers, key capture, the counted
// key, system-key treatment, and two joysticks.
#pragma once
#include <cstdint>

// Four-state edge of a key or button: 0 up, 1 pressed this poll, 3 held, 2 released this poll.
using KeyState = int32_t;

struct TriggerStateRecord {
  int32_t TriggerState = 0;  // 0 idle, 1 armed, 2 matched
  uint32_t TriggerCode = 0;
};
extern TriggerStateRecord TriggerState;

struct JoystickStateRecord {
  int32_t CentreX = 0, CentreY = 0;
  float AxisX = 0.0f, AxisY = 0.0f;
  float AxisSpeed = 0.0f;
  float Ramp[4] = {};
  float RampSpeed = 0.0f;
  KeyState Edge[4] = {};
};
constexpr int32_t JoystickCount = 2;
extern JoystickStateRecord JoystickState[JoystickCount];

namespace omSystem {

// Keyboard and mouse
void UpdateKeyState(uint32_t virtualKey, KeyState* state);
// The list is a run of codes ended by 0 (VK codes; 1 and 2 are the mouse buttons).
uint32_t CheckTrigger(uint32_t code, ...);
void BeginKeyCapture();
void EndKeyCapture();
void SetCountedKey(uint32_t virtualKey);
uint32_t GetKeyCount();
void SetSysKeyMode(int32_t mode);

// Joystick (j is 0 or 1; buttons 1..4)
void InitJoystick();
void CalibrateJoystick();
void ResetJoystickRamps();
void SetJoystickSpeeds(int32_t j, float axisSpeed, float rampSpeed);
void GetJoystickCentre(int32_t j, int32_t* x, int32_t* y);
int32_t JoyButton(int32_t j, int32_t button);
KeyState JoyButtonEdge(int32_t j, int32_t button);
void JoyButtons(int32_t j, int32_t* b1, int32_t* b2, int32_t* b3, int32_t* b4);
void JoyButtonEdges(int32_t j, KeyState* b1, KeyState* b2, KeyState* b3, KeyState* b4);
int32_t JoyButtonRamp(int32_t j, int32_t button);
void JoyButtonRamps(int32_t j, int32_t* b1, int32_t* b2, int32_t* b3, int32_t* b4);
void JoyDirection(int32_t j, int32_t* dx, int32_t* dy);
int32_t JoyDirection9(int32_t j);
void JoyPosition(int32_t j, int32_t* x, int32_t* y);
void JoyAnalog(int32_t j, int32_t* x, int32_t* y);

}  // namespace omSystem
