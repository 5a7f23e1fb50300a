// The system queries answered by Windows itself.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdlib>
#include <vector>

#include "kernel/host_system.h"
#include "kernel/wide_win32.h"

namespace plat::host {

std::string ProgramFile() {
  // A cut path is reported as a length equal to the buffer size, so only a smaller `n` is a whole
  // path. The buffer doubles from 260 until it holds at least 32768 characters; the attempt at
  // that size is the last.
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) return WideToUtf8(std::wstring_view(buffer.data(), n));
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

std::string WindowsDirectory() {
  // The same setting as on other hosts, for tests and for users who keep the data-root file elsewhere.
  if (const wchar_t* chosen = _wgetenv(L"OM_WINDOWS_DIR"); chosen && *chosen) {
    // Trailing separators go, but three characters stay so that a root such as "C:\" keeps its
    // backslash.
    std::string dir = WideToUtf8(chosen);
    while (dir.size() > 3 && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
    return dir;
  }
  wchar_t buffer[MAX_PATH];
  const UINT n = GetWindowsDirectoryW(buffer, MAX_PATH);
  // A result of MAX_PATH or more is the size that would be needed, not a length, and the buffer
  // then holds no usable path.
  if (n == 0 || n >= MAX_PATH) return {};
  return WideToUtf8(std::wstring_view(buffer, n));
}

std::string SystemFontFolder() {
  wchar_t buffer[MAX_PATH];
  const UINT n = GetWindowsDirectoryW(buffer, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  return WideToUtf8(std::wstring_view(buffer, n)) + "\\Fonts";
}

bool QueryDiskSpace(const std::string& hostPath, DiskSpace& space) {
  ULARGE_INTEGER freeToCaller, total, totalFree;
  // An empty path is passed as null, which asks about the disk of the current directory.
  const std::wstring path = Utf8ToWide(hostPath);
  if (!GetDiskFreeSpaceExW(path.empty() ? nullptr : path.c_str(), &freeToCaller, &total, &totalFree)) return false;
  // The counts here are already bytes, so the unit is 1. The free count is what this user may use,
  // which a quota can make smaller than the disk's free space.
  space.unitBytes = 1;
  space.freeUnits = freeToCaller.QuadPart;
  space.totalUnits = total.QuadPart;
  return true;
}

MemorySize QueryMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return {};
  return {status.ullTotalPhys, status.ullAvailPhys};
}

}  // namespace plat::host
