// The key table behind GetKeyState and the keyboard messages it goes with.
#include <array>

#include "launcher/script.h"
#include "user/events.h"
#include "user/window_system.h"
#include "win/user.h"

namespace plat::keyboard {
namespace {

struct KeyTable {
  std::array<uint8_t, 256> state{};  // bit 0x80 down, bit 0x01 toggled
  std::array<bool, 256> pressedSinceAsk{};  // for GetAsyncKeyState
  std::array<uint32_t, 256> pressFrame{};    // frames run when that press arrived
};
KeyTable Keys;

bool Down(win::UINT vk) { return (Keys.state[vk & 0xFF] & 0x80) != 0; }

// Left/right variants held under the generic code the messages carry.
win::UINT Generic(win::UINT vk) {
  switch (vk) {
    case win::VK_LSHIFT:
    case win::VK_RSHIFT: return win::VK_SHIFT;
    case win::VK_LCONTROL:
    case win::VK_RCONTROL: return win::VK_CONTROL;
    case win::VK_LMENU:
    case win::VK_RMENU: return win::VK_MENU;
    default: return vk;
  }
}

bool Extended(win::UINT vk) {
  return (vk >= win::VK_PRIOR && vk <= win::VK_DOWN) || vk == win::VK_INSERT || vk == win::VK_DELETE ||
         vk == win::VK_DIVIDE || vk == win::VK_RCONTROL || vk == win::VK_RMENU;
}

}  // namespace

void Reset() { Keys = KeyTable{}; }

int16_t State(int32_t vk) {
  if (vk < 0 || vk > 255) return 0;
  const uint8_t s = Keys.state[static_cast<size_t>(vk)];
  return static_cast<int16_t>(((s & 0x80) ? 0xFF80 : 0) | (s & 0x01));
}

void SetButton(win::UINT vk, bool down) {
  if (down) {
    Keys.pressedSinceAsk[vk & 0xFF] = true;
    Keys.pressFrame[vk & 0xFF] = frames::Current();
  }
  auto& s = Keys.state[vk & 0xFF];
  s = down ? static_cast<uint8_t>((s | 0x80) ^ 0x01) : static_cast<uint8_t>(s & ~0x80);
}

std::array<win::UINT, 256> HeldKeys(size_t& count) {
  std::array<win::UINT, 256> held{};
  count = 0;
  for (win::UINT vk = 3; vk < 256; ++vk) {  // not the mouse buttons
    if (!Down(vk)) continue;
    const bool sideHeld = (vk == win::VK_SHIFT && (Down(win::VK_LSHIFT) || Down(win::VK_RSHIFT))) ||
                          (vk == win::VK_CONTROL && (Down(win::VK_LCONTROL) || Down(win::VK_RCONTROL))) ||
                          (vk == win::VK_MENU && (Down(win::VK_LMENU) || Down(win::VK_RMENU)));
    if (!sideHeld) held[count++] = vk;
  }
  return held;
}

}  // namespace plat::keyboard

namespace plat::events {

void Key(win::UINT specific, bool down, bool repeat) {
  using namespace win;
  specific &= 0xFF;
  const UINT vk = keyboard::Generic(specific);
  const bool wasDown = keyboard::Down(vk);
  if (!down && !wasDown) return;  // a release we never saw go down (focus came back)
  if (down && wasDown && !repeat) repeat = true;
  if (!repeat || !down) {
    script::RecordKey(vk, down);
    keyboard::SetButton(specific, down);
    if (vk != specific) {
      // The generic code stays down while either side is.
      bool either = down;
      for (UINT side : {vk == VK_SHIFT ? VK_LSHIFT : vk == VK_CONTROL ? VK_LCONTROL : VK_LMENU,
                        vk == VK_SHIFT ? VK_RSHIFT : vk == VK_CONTROL ? VK_RCONTROL : VK_RMENU})
        either = either || keyboard::Down(side);
      keyboard::SetButton(vk, either);
    }
  }
  const bool alt = keyboard::Down(VK_MENU) || (vk == VK_MENU && !down);
  const bool ctrl = keyboard::Down(VK_CONTROL);
  const bool system = (alt && !ctrl) || vk == VK_F10;
  UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  uint32_t lParam = 1;  // repeat count
  lParam |= (static_cast<uint32_t>(vk) & 0xFF) << 16;  // stands in for the scan code
  if (keyboard::Extended(specific)) lParam |= 1u << 24;
  if (alt && system) lParam |= 1u << 29;
  if (!down || wasDown) lParam |= 1u << 30;
  if (!down) lParam |= 1u << 31;
  if (HWND main = windows::Main()) PostMessageA(main, message, vk, static_cast<LPARAM>(lParam));
}

void ReleaseAll() {
  size_t count = 0;
  const auto held = keyboard::HeldKeys(count);
  for (size_t i = 0; i < count; ++i) Key(held[i], false, false);
  keyboard::SetButton(win::VK_LBUTTON, false);
  keyboard::SetButton(win::VK_RBUTTON, false);
}

}  // namespace plat::events

namespace win {

int16_t GetKeyState(int32_t virtualKey) { return plat::keyboard::State(virtualKey); }

int16_t GetAsyncKeyState(int32_t virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  const size_t vk = static_cast<size_t>(virtualKey);
  bool& pressed = plat::keyboard::Keys.pressedSinceAsk[vk];
  // A press is news only while it is recent: one from before the previous frame
  // (a key no one polled then) is no tap of this frame.
  const bool recent = plat::keyboard::Keys.pressFrame[vk] + 1 >= plat::frames::Current();
  const int16_t result = static_cast<int16_t>(((plat::keyboard::State(virtualKey) & 0x80) ? 0x8000 : 0) |
                                              (pressed && recent ? 1 : 0));
  pressed = false;
  return result;
}

}  // namespace win
