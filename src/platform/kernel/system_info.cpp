// Module, directories and system queries, from the host's answers (host_system.h).
#include <algorithm>
#include <cstring>

#include "kernel/host_system.h"
#include "plat/paths.h"
#include "plat/platform.h"
#include "win/kernel.h"

namespace plat {
namespace {
// Empty until SetProgramDirectory is called; once set, it replaces the folder part of the path in
// GetModuleFileNameA.
std::string ProgramDirectory;
}
void SetProgramDirectory(const std::string& hostDirectory) { ProgramDirectory = hostDirectory; }
}  // namespace plat

namespace win {
namespace {

// One value per thread, so a failing call on one thread does not overwrite the code another thread
// is about to read.
thread_local DWORD LastError = ERROR_SUCCESS;

// Copies `text` with its terminating 0 into a buffer of `size` bytes, cut to fit.
DWORD CopyOut(const std::string& text, char* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  // One byte is kept for the 0: ten characters into a buffer of 8 copy 7, return 7 and set the
  // error.
  const DWORD n = static_cast<DWORD>(std::min<size_t>(text.size(), size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  if (n < text.size()) SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return n;
}

// Saturates instead of wrapping: a plain cast would turn 8 GiB (0x200000000) into 0.
uint32_t Clamp32(uint64_t v) { return static_cast<uint32_t>(std::min<uint64_t>(v, 0xFFFFFFFFu)); }

}  // namespace

DWORD GetLastError() { return LastError; }
void SetLastError(DWORD error) { LastError = error; }

HMODULE GetModuleHandleA(const char* name) {
  // Only the address matters: it gives the program a handle that is unique and not null. A call
  // with a name gets null.
  static int program;
  return name ? nullptr : reinterpret_cast<HMODULE>(&program);
}

DWORD GetModuleFileNameA(HMODULE, char* buffer, DWORD size) {
  std::string path = plat::host::ProgramFile();
  if (path.empty()) return 0;
  if (!plat::ProgramDirectory.empty()) {
    // Either separator may end the folder part. With the directory "/data", "/usr/bin/game"
    // becomes "/data/game"; a path without a separator is kept whole as the file name.
    const size_t slash = path.find_last_of("/\\");
    path = plat::ProgramDirectory + "/" + path.substr(slash == std::string::npos ? 0 : slash + 1);
  }
  return CopyOut(plat::ToWindowsPath(path), buffer, size);
}

UINT GetWindowsDirectoryA(char* buffer, UINT size) {
  const std::string dir = plat::host::WindowsDirectory();
  if (dir.empty()) return 0;
  const std::string windowsDir = plat::ToWindowsPath(dir);
  // A short buffer is left untouched and the needed size, with the 0, is returned: 10 characters
  // with size 10 give 11. Success returns the length without the 0, so a result below `size` means
  // the text was copied.
  if (windowsDir.size() + 1 > size) return static_cast<UINT>(windowsDir.size() + 1);
  return CopyOut(windowsDir, buffer, size);
}

BOOL GetDiskFreeSpaceA(const char* root, DWORD* sectorsPerCluster, DWORD* bytesPerSector, DWORD* freeClusters,
                       DWORD* totalClusters) {
  // Drive roots name the one file system the program's files are on.
  plat::host::DiskSpace space;
  if (!plat::host::QueryDiskSpace(root ? plat::ToHostPath(root) : std::string(), space)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  const uint64_t unit = std::max<uint64_t>(space.unitBytes, 1);
  const uint64_t sector = 512;
  // A host unit of 4096 bytes becomes 8 sectors per cluster. Units below 512 bytes, such as the
  // 1-byte units of the Windows host, become one sector, and the counts below are rescaled to that
  // cluster size.
  const uint64_t perCluster = std::max<uint64_t>(1, unit / sector);
  const uint64_t clusterBytes = perCluster * sector;
  if (sectorsPerCluster) *sectorsPerCluster = static_cast<DWORD>(perCluster);
  if (bytesPerSector) *bytesPerSector = static_cast<DWORD>(sector);
  if (freeClusters) *freeClusters = Clamp32(space.freeUnits * unit / clusterBytes);
  if (totalClusters) *totalClusters = Clamp32(space.totalUnits * unit / clusterBytes);
  return TRUE;
}

void GlobalMemoryStatus(MEMORYSTATUS* status) {
  if (!status) return;
  const plat::host::MemorySize memory = plat::host::QueryMemory();
  const uint64_t total = memory.total, available = memory.available;
  // The caller's length is saved because the reset clears the whole structure.
  const DWORD length = status->dwLength;
  *status = {};
  status->dwLength = length;
  status->dwTotalPhys = Clamp32(total);
  status->dwAvailPhys = Clamp32(available);
  // With 3 of 12 GiB available this is 100 - 25 = 75. An unknown total gives 0 instead of a
  // division by zero.
  status->dwMemoryLoad = total ? static_cast<DWORD>(100 - available * 100 / total) : 0;
  status->dwTotalVirtual = 0x7FFE0000;
  status->dwAvailVirtual = 0x7FFE0000;
}

BOOL GetVersionExA(OSVERSIONINFOA* info) {
  if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // This layer presents itself as an NT-family system, version 10.0.
  info->dwMajorVersion = 10;
  info->dwMinorVersion = 0;
  info->dwBuildNumber = 19045;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  return TRUE;
}

}  // namespace win
