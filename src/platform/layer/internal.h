// Reset and report functions of the services, for the layer's own use
// (starting, stopping, test controls). Nothing above the layer includes this.
#pragma once
#include <cstdint>
#include <vector>
#include "plat/options.h"
#include "plat/test.h"
#include "win/types.h"

namespace plat {
void SetCurrentOptions(const Options& options);
}

namespace plat::keyboard {
void Reset();
int16_t State(int32_t virtualKey);
void SetButton(win::UINT virtualKey, bool down);
}  // namespace plat::keyboard

namespace plat::mouse {
void Reset();
int32_t ShowCount();
bool Visible();
bool Confined(win::RECT* rect);
}  // namespace plat::mouse

namespace plat::boxes {
void Reset();
const std::vector<test::ShownBox>& Shown();
void ClearShown();
void QueueAnswer(int32_t answer);
}  // namespace plat::boxes

namespace plat::queue {
int32_t SystemMenuCount();
bool ScreenSaverAllowed();
}  // namespace plat::queue

namespace plat::joystick {
void Reset();
int32_t AttachVirtual();
void DetachVirtual(int32_t index);
void SetVirtualAxes(int32_t index, int16_t x, int16_t y);
void SetVirtualButton(int32_t index, int32_t button, bool down);
}  // namespace plat::joystick

namespace plat::ime {
void Reset();
bool IsEnabled();
}  // namespace plat::ime

namespace plat::beep {
void Reset();
int32_t Beeps();
}  // namespace plat::beep

namespace plat::handles {
void Reset();
}
