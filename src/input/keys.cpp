// Key edges, triggers, key capture, the counted key and system-key treatment.
#include <cstdarg>

#include "om/display.h"
#include "om/input.h"
#include "om/shell.h"
#include "win/user.h"

TriggerStateRecord TriggerState;

namespace omSystem {

void UpdateKeyState(uint32_t key, KeyState* state) {
  if (!state) return;
  // A tap that began and ended since the last poll still counts as a press, so
  // it is seen once (pressed now, released at the next poll) and never lost.
  const bool tapped = (win::GetAsyncKeyState(static_cast<int32_t>(key)) & 1) != 0;
  const bool down = (win::GetKeyState(static_cast<int32_t>(key)) & 0x80) != 0 || tapped;
  if (down) *state = *state == 0 ? 1 : 3;
  else *state = (*state == 1 || *state == 3) ? 2 : 0;
  if (TransitionState.Step != 0 || OverlayState.Visible || InputState.KeyCapture) *state = 0;
}

uint32_t CheckTrigger(uint32_t code, ...) {
  if (TriggerState.TriggerState == 0 && InputState.HeldKey == 0 && InputState.HeldButton == 0)
    TriggerState.TriggerState = 1;
  if (TriggerState.TriggerState == 1) {
    va_list list;
    va_start(list, code);
    for (uint32_t c = code; c != 0; c = va_arg(list, uint32_t)) {
      if (InputState.LastKey == c || static_cast<uint32_t>(InputState.LastButton) == c) {
        TriggerState.TriggerCode = c;
        TriggerState.TriggerState = 2;
        break;
      }
    }
    va_end(list);
  }
  if (TriggerState.TriggerState == 2) {
    const uint32_t t = TriggerState.TriggerCode;
    const bool button = t == 1 || t == 2;
    if (button ? static_cast<uint32_t>(InputState.LastButton) != t : InputState.LastKey != t)
      TriggerState.TriggerState = 0;
    if (button ? InputState.HeldButton == 0 : InputState.HeldKey == 0) {
      TriggerState.TriggerState = 0;
      InputState.LastKey = 0;
      InputState.LastButton = 0;
      return t;
    }
  }
  return 0;
}

void BeginKeyCapture() { InputState.KeyCapture = 1; }

void EndKeyCapture() {
  InputState.KeyCapture = 0;
  InputState.HeldKey = 0;
}

void SetCountedKey(uint32_t key) {
  InputState.CountedKey = key;
  InputState.KeyCount = 0;
}

uint32_t GetKeyCount() { return InputState.KeyCount; }

void SetSysKeyMode(int32_t mode) { InputState.SysKeyMode = mode; }

}  // namespace omSystem
