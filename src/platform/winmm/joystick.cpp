// Joysticks over SDL's joystick layer (real devices, and the virtual devices
// tests attach), shaped as winmm reports them.
#include <SDL.h>

#include <array>
#include <cstdlib>

#include "win/mm.h"

namespace plat::joystick {
namespace {

constexpr size_t MaxJoysticks = 16;

// A slot's index is both the winmm id and the SDL device index. The handles are owned here: null
// until Device opens one, and closed before a slot is cleared.
struct Joysticks {
  bool started = false;
  std::array<SDL_Joystick*, MaxJoysticks> open{};
};
Joysticks State;

// Runs on first use. A failed start leaves started false, so the next call tries again.
bool Start() {
  if (!State.started) {
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Joysticks start SDL's events, whose signal handlers would turn SIGINT/SIGTERM into an unread quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    State.started = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
  }
  return State.started;
}

void CloseAll() {
  for (auto& j : State.open) {
    if (j) SDL_JoystickClose(j);
    j = nullptr;
  }
}

SDL_Joystick* Device(win::UINT id) {
  if (!Start() || id >= MaxJoysticks) return nullptr;
  // Refreshes SDL's joystick state by hand, so the attached check below and the caller's reads do
  // not depend on an event loop.
  SDL_JoystickUpdate();
  SDL_Joystick*& j = State.open[id];
  if (j && !SDL_JoystickGetAttached(j)) {
    SDL_JoystickClose(j);
    j = nullptr;
  }
  if (!j && static_cast<int>(id) < SDL_NumJoysticks()) j = SDL_JoystickOpen(static_cast<int>(id));
  return j;
}

// SDL's -32768..32767 onto 0..65535 with rest at 32767.
win::DWORD Axis(int16_t v, bool deadZone) {
  // The two halves have different lengths, so each has its own scale: -32768 gives 32767 - 32767 =
  // 0, and 32767 gives 32767 + 32768 = 65535. The products still fit in 32 bits.
  int32_t p = v < 0 ? 32767 + (static_cast<int32_t>(v) * 32767) / 32768 : 32767 + (static_cast<int32_t>(v) * 32768) / 32767;
  constexpr int32_t DeadZone = 1024;
  // Both bounds are exclusive: 31744 to 33790 snap to the rest position.
  if (deadZone && p > 32767 - DeadZone && p < 32767 + DeadZone) p = 32767;
  return static_cast<win::DWORD>(p);
}

}  // namespace

void Reset() {
  // Handles must be closed while the subsystem that made them is still running.
  CloseAll();
  if (State.started) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  State = Joysticks{};
}

int32_t AttachVirtual() {
  if (!Start()) return -1;
  return SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
}

// Our own handle goes first, so the slot does not keep a joystick that is being detached.
void DetachVirtual(int32_t index) {
  if (!Start()) return;
  if (index >= 0 && static_cast<size_t>(index) < MaxJoysticks && State.open[index]) {
    SDL_JoystickClose(State.open[index]);
    State.open[index] = nullptr;
  }
  SDL_JoystickDetachVirtual(index);
}

// SDL applies virtual values at its next update, which the next Device call makes.
void SetVirtualAxes(int32_t index, int16_t x, int16_t y) {
  if (SDL_Joystick* j = Device(static_cast<win::UINT>(index))) {
    SDL_JoystickSetVirtualAxis(j, 0, x);
    SDL_JoystickSetVirtualAxis(j, 1, y);
  }
}

void SetVirtualButton(int32_t index, int32_t button, bool down) {
  if (SDL_Joystick* j = Device(static_cast<win::UINT>(index))) SDL_JoystickSetVirtualButton(j, button, down ? 1 : 0);
}

}  // namespace plat::joystick

namespace win {

// Only the fields asked for in dwFlags are written; the others keep what the caller had in them.
MMRESULT joyGetPosEx(UINT id, JOYINFOEX* info) {
  if (!info || info->dwSize != sizeof(JOYINFOEX) || id >= plat::joystick::MaxJoysticks) return JOYERR_PARMS;
  SDL_Joystick* j = plat::joystick::Device(id);
  if (!j) return JOYERR_UNPLUGGED;
  const bool deadZone = (info->dwFlags & JOY_USEDEADZONE) != 0;
  const int axes = SDL_JoystickNumAxes(j);
  // An axis the device lacks reads as 32767, the same as one at rest.
  auto axis = [&](int n) { return n < axes ? plat::joystick::Axis(SDL_JoystickGetAxis(j, n), deadZone) : 32767u; };
  if (info->dwFlags & JOY_RETURNX) info->dwXpos = axis(0);
  if (info->dwFlags & JOY_RETURNY) info->dwYpos = axis(1);
  if (info->dwFlags & JOY_RETURNZ) info->dwZpos = axis(2);
  if (info->dwFlags & JOY_RETURNR) info->dwRpos = axis(3);
  if (info->dwFlags & JOY_RETURNU) info->dwUpos = axis(4);
  if (info->dwFlags & JOY_RETURNV) info->dwVpos = axis(5);
  if (info->dwFlags & JOY_RETURNBUTTONS) {
    DWORD buttons = 0, count = 0;
    // dwButtons has one bit per button, hence the limit of 32. With buttons 0 and 2 held it is 5,
    // and dwButtonNumber is 2.
    const int n = std::min(SDL_JoystickNumButtons(j), 32);
    for (int b = 0; b < n; ++b) {
      if (SDL_JoystickGetButton(j, b)) {
        buttons |= 1u << b;
        ++count;
      }
    }
    info->dwButtons = buttons;
    info->dwButtonNumber = count;
  }
  if (info->dwFlags & JOY_RETURNPOV) info->dwPOV = 0xFFFF;  // centred
  return JOYERR_NOERROR;
}

// The subsystem stays started; the next Device call opens its joystick afresh.
MMRESULT joyConfigChanged(DWORD) {
  plat::joystick::CloseAll();
  return JOYERR_NOERROR;
}

}  // namespace win
