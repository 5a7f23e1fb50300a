// getrusage for the Windows build of the unit tests: the peak of the process's
// resident memory (its working set), from the system's own counters. Declared
// here rather than by <windows.h>, whose macros the framework's Windows names
// in the tests would not survive.
#pragma once
#include <cstddef>
#include <cstdint>

struct rusage {
  long ru_maxrss = 0;  // KiB, as on Linux
};
constexpr int RUSAGE_SELF = 0;

extern "C" {
struct OmProcessMemoryCounters {
  unsigned long cb, PageFaultCount;
  size_t PeakWorkingSetSize, WorkingSetSize, QuotaPeakPagedPoolUsage, QuotaPagedPoolUsage,
      QuotaPeakNonPagedPoolUsage, QuotaNonPagedPoolUsage, PagefileUsage, PeakPagefileUsage;
};
__declspec(dllimport) int __stdcall K32GetProcessMemoryInfo(void* process, OmProcessMemoryCounters* counters,
                                                             unsigned long size);
}

inline int getrusage(int, rusage* usage) {
  OmProcessMemoryCounters counters{};
  counters.cb = sizeof counters;
  void* const self = reinterpret_cast<void*>(static_cast<intptr_t>(-1));  // the current process's pseudo-handle
  if (!K32GetProcessMemoryInfo(self, &counters, counters.cb)) return -1;
  usage->ru_maxrss = static_cast<long>(counters.PeakWorkingSetSize / 1024);
  return 0;
}
