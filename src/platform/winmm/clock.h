// The layer's millisecond clock: the host's monotonic clock, or in a headless
// run a virtual clock that advances only in steps the layer or a test chooses.
#pragma once
#include <cstdint>

namespace plat::clock {

void UseVirtual(bool on, uint32_t startMs = 0);
bool IsVirtual();
uint32_t NowMs();  // what timeGetTime returns
// Microseconds on the same clock, read without counting as a busy wait (audio cursors).
uint64_t PeekMicros();

// Virtual clock controls (no effect on the host clock).
void Set(uint32_t ms);
void Advance(uint32_t ms);
void SetAutoStep(bool on);
// A wait for the vertical blank: virtual -> next 1/60 s boundary.
void WaitVerticalBlank();
// Called at each frame boundary: steps the virtual clock when the frame did not wait.
void FrameBoundary();

}  // namespace plat::clock
