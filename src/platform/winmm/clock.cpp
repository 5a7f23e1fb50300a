#include "winmm/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

#include "launcher/script.h"
#include "win/kernel.h"
#include "win/mm.h"

namespace plat::clock {
namespace {

// Virtual time in microseconds; 1/60 s boundaries are at k * 50000 / 3 us.
struct VirtualClock {
  bool on = false;
  bool autoStep = true;
  uint64_t micros = 0;
  bool waitedThisFrame = false;
  uint32_t idleReads = 0;  // reads without any other advance: a busy wait
};
VirtualClock Virtual;

// --record and replay: times of the program's first clock read of each frame,
// measured from the read before it (the frame clock's reset or the previous frame).
struct FrameTimes {
  uint32_t pendingFrame = 0;  // frame whose first read is still to come
  uint32_t lastRead = 0;      // ms
  bool replaying = false;
};
FrameTimes Times;

// Reads after which a busy-waiting program sees time pass by itself.
constexpr uint32_t BusyReadThreshold = 1000;

uint64_t NextBoundary(uint64_t micros) {
  const uint64_t k = micros * 3 / 50000 + 1;
  return (k * 50000 + 2) / 3;  // rounded up to a whole microsecond
}

void MoveTo(uint64_t micros) {
  Virtual.micros = micros;
  Virtual.idleReads = 0;
}

uint64_t HostMicros() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
}

uint32_t HostMs() { return static_cast<uint32_t>(HostMicros() / 1000u); }

}  // namespace

void UseVirtual(bool on, uint32_t startMs) {
  Virtual = VirtualClock{};
  Times = FrameTimes{};
  Virtual.on = on;
  Virtual.micros = static_cast<uint64_t>(startMs) * 1000u;
}

bool IsVirtual() { return Virtual.on; }

uint32_t MessageTime() { return Virtual.on ? static_cast<uint32_t>(Virtual.micros / 1000u) : HostMs(); }

uint32_t NowMs() {
  uint32_t now;
  if (!Virtual.on) {
    now = HostMs();
  } else {
    if (++Virtual.idleReads > BusyReadThreshold) Virtual.micros += 1000;
    now = static_cast<uint32_t>(Virtual.micros / 1000u);
  }
  if (script::Recording()) {
    if (Times.pendingFrame != 0) {
      script::RecordTime(Times.pendingFrame, uint64_t{now - Times.lastRead} * 1000u);
      Times.pendingFrame = 0;
    }
    Times.lastRead = now;
  }
  return now;
}

void StartFrame(uint32_t frame, const uint32_t* micros) {
  if (script::Recording()) Times.pendingFrame = frame;
  if (!Virtual.on) return;
  if (micros) {
    // Whole milliseconds, as the recorded reads were.
    Times.replaying = true;
    Virtual.autoStep = false;
    MoveTo(Virtual.micros / 1000u * 1000u + *micros / 1000u * 1000u);
  } else if (Times.replaying) {
    Times.replaying = false;  // the recording has ended: the clock runs on by itself again
    Virtual.autoStep = true;
  }
}

uint64_t PeekMicros() {
  return Virtual.on ? Virtual.micros : HostMicros();
}

void Set(uint32_t ms) {
  MoveTo(static_cast<uint64_t>(ms) * 1000u);
}

void Advance(uint32_t ms) { MoveTo(Virtual.micros + static_cast<uint64_t>(ms) * 1000u); }

void SetAutoStep(bool on) { Virtual.autoStep = on; }

void WaitVerticalBlank() {
  if (!Virtual.on) return;
  Virtual.waitedThisFrame = true;
  if (Virtual.autoStep) MoveTo(NextBoundary(Virtual.micros));
}

void FrameBoundary() {
  if (!Virtual.on) return;
  if (!Virtual.waitedThisFrame && Virtual.autoStep) MoveTo(NextBoundary(Virtual.micros));
  Virtual.waitedThisFrame = false;
}

}  // namespace plat::clock

namespace win {

DWORD timeGetTime() { return plat::clock::NowMs(); }

void Sleep(DWORD milliseconds) {
  if (plat::clock::IsVirtual()) {
    plat::clock::Advance(milliseconds);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void GetLocalTime(SYSTEMTIME* out) {
  if (!out) return;
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  plat::clock::LocalCalendar(seconds, local);
  out->wYear = static_cast<WORD>(local.tm_year + 1900);
  out->wMonth = static_cast<WORD>(local.tm_mon + 1);
  out->wDayOfWeek = static_cast<WORD>(local.tm_wday);
  out->wDay = static_cast<WORD>(local.tm_mday);
  out->wHour = static_cast<WORD>(local.tm_hour);
  out->wMinute = static_cast<WORD>(local.tm_min);
  out->wSecond = static_cast<WORD>(local.tm_sec);
  out->wMilliseconds = static_cast<WORD>(ms < 0 ? ms + 1000 : ms);
}

}  // namespace win
