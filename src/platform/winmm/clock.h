// The layer's millisecond clock: the host's monotonic clock, or in a headless
// run a virtual clock that advances only in steps the layer or a test chooses.
#pragma once
#include <cstdint>
#include <ctime>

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
// Frame `frame` starts. A recording notes the time the program reads first in it;
// a replay (`micros` given) moves the virtual clock on by the recorded time and
// takes every other step away from the clock, so the frame reads what the recorded one did.
void StartFrame(uint32_t frame, const uint32_t* micros);
// The time stamp of a message: a read of the clock that is no read of the program's.
uint32_t MessageTime();

// The host's local calendar time of `seconds` (clock_posix.cpp, clock_win32.cpp).
void LocalCalendar(std::time_t seconds, std::tm& out);

}  // namespace plat::clock
