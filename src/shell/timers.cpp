// Frame timing and the wait timers.
#include "om/input.h"
#include "om/shell.h"
#include "win/mm.h"

uint32_t WaitTable[WaitSlots + 1] = {};

namespace omSystem {

int32_t SetWait(int32_t slot, uint32_t milliseconds) {
  if (slot < 1 || slot > 10) return ReportError("omSystem::SetWait", "ウェイトNoが範囲外です", 0);
  WaitTable[slot] = win::timeGetTime() + milliseconds;
  return 1;
}

int32_t InitWait(int32_t slot) {
  if (slot < 1 || slot > 10) return ReportError("omSystem::InitWait", "ウェイトNoが範囲外です", 0);
  WaitTable[slot] = WaitCleared;
  return 1;
}

int32_t CheckWait(int32_t slot) {
  if (slot < 1 || slot > WaitSlots) return 0;  // nothing outside the table is read
  return win::timeGetTime() >= WaitTable[slot] ? 1 : 0;
}

void ResetFrameClock() {
  FrameState.FrameSeconds = 0.0f;
  FrameState.LastTick = win::timeGetTime();
}

void UpdateFrameClock() {
  const uint32_t now = win::timeGetTime();
  FrameState.FrameSeconds = static_cast<float>(static_cast<uint32_t>(now - FrameState.LastTick) / 1000.0);
  FrameState.LastTick = win::timeGetTime();
}

void BusyWait(uint32_t milliseconds) {
  const uint32_t start = win::timeGetTime();
  WaitTable[11] = start + milliseconds;
  // Measured as elapsed time, so a deadline past the timer's wrap neither ends
  // the wait early nor (at 0xFFFFFFFF) makes it endless.
  while (static_cast<uint32_t>(win::timeGetTime() - start) <= milliseconds) {
  }
  ResetFrameClock();
}

int32_t ResetWaits() {
  for (uint32_t& deadline : WaitTable) deadline = WaitCleared;
  EndKeyCapture();
  SetSysKeyMode(0);
  if (!IsWindowMode()) ClipCursorToScreen();
  return 1;
}

}  // namespace omSystem
