// The Windows build of the unit tests has no resource usage to read: the
// tests that measure memory are left out there (scripts/ci-windows.sh).
#pragma once

struct rusage {
  long ru_maxrss = 0;
};
constexpr int RUSAGE_SELF = 0;
inline int getrusage(int, rusage*) { return -1; }
