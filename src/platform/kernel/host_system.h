// The host's answers to the system queries (system_info.cpp turns them into
// the Windows calls' records): std types only, so each host's file stays apart
// from the Windows-shaped headers.
#pragma once
#include <cstdint>
#include <string>

namespace plat::host {

std::string ProgramFile();  // the running program's host path, empty if unknown
// Where the program's system-wide settings files live (GetWindowsDirectory).
std::string WindowsDirectory();
// Windows: the system's own font folder (never moved by the settings above).
std::string SystemFontFolder();
struct DiskSpace {
  uint64_t unitBytes = 0, freeUnits = 0, totalUnits = 0;
};
bool QueryDiskSpace(const std::string& hostPath, DiskSpace& space);
struct MemorySize {
  uint64_t total = 0, available = 0;
};
MemorySize QueryMemory();

}  // namespace plat::host
