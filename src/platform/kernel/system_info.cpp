// Module, directories and system queries.
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "plat/paths.h"
#include "plat/platform.h"
#include "win/kernel.h"

namespace plat {
namespace {
std::string ProgramDirectory;
}
void SetProgramDirectory(const std::string& hostDirectory) { ProgramDirectory = hostDirectory; }
}  // namespace plat

namespace win {
namespace {

thread_local DWORD LastError = ERROR_SUCCESS;

// Copies `text` with its terminating 0 into a buffer of `size` bytes, cut to fit.
DWORD CopyOut(const std::string& text, char* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  const DWORD n = static_cast<DWORD>(std::min<size_t>(text.size(), size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  if (n < text.size()) SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return n;
}

uint32_t Clamp32(uint64_t v) { return static_cast<uint32_t>(std::min<uint64_t>(v, 0xFFFFFFFFu)); }

}  // namespace

DWORD GetLastError() { return LastError; }
void SetLastError(DWORD error) { LastError = error; }

HMODULE GetModuleHandleA(const char* name) {
  static int program;
  return name ? nullptr : reinterpret_cast<HMODULE>(&program);
}

DWORD GetModuleFileNameA(HMODULE, char* buffer, DWORD size) {
  char host[4096];
  const ssize_t n = readlink("/proc/self/exe", host, sizeof host - 1);
  if (n <= 0) return 0;
  host[n] = '\0';
  std::string path = host;
  if (!plat::ProgramDirectory.empty()) {
    const size_t slash = path.rfind('/');
    path = plat::ProgramDirectory + "/" + path.substr(slash == std::string::npos ? 0 : slash + 1);
  }
  return CopyOut(plat::ToWindowsPath(path), buffer, size);
}

UINT GetWindowsDirectoryA(char* buffer, UINT size) {
  // A setting of its own, as the host has no such directory.
  std::string dir;
  if (const char* env = std::getenv("OM_WINDOWS_DIR"); env && *env) {
    dir = env;
  } else if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) {
    dir = std::string(config) + "/om/windows";
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    dir = std::string(home) + "/.config/om/windows";
  } else {
    dir = "/etc/om/windows";
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  const std::string windowsDir = plat::ToWindowsPath(dir);
  if (windowsDir.size() + 1 > size) return static_cast<UINT>(windowsDir.size() + 1);
  return CopyOut(windowsDir, buffer, size);
}

BOOL GetDiskFreeSpaceA(const char* root, DWORD* sectorsPerCluster, DWORD* bytesPerSector, DWORD* freeClusters,
                       DWORD* totalClusters) {
  // Drive roots name the one file system the program's files are on.
  std::string host = root ? plat::ToHostPath(root) : std::string("/");
  if (host.empty()) host = "/";
  struct statvfs vfs;
  if (statvfs(host.c_str(), &vfs) != 0) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  const uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  const uint64_t sector = 512;
  const uint64_t perCluster = std::max<uint64_t>(1, unit / sector);
  const uint64_t clusterBytes = perCluster * sector;
  if (sectorsPerCluster) *sectorsPerCluster = static_cast<DWORD>(perCluster);
  if (bytesPerSector) *bytesPerSector = static_cast<DWORD>(sector);
  if (freeClusters) *freeClusters = Clamp32(static_cast<uint64_t>(vfs.f_bavail) * unit / clusterBytes);
  if (totalClusters) *totalClusters = Clamp32(static_cast<uint64_t>(vfs.f_blocks) * unit / clusterBytes);
  return TRUE;
}

void GlobalMemoryStatus(MEMORYSTATUS* status) {
  if (!status) return;
  struct sysinfo info;
  uint64_t total = 0, available = 0;
  if (sysinfo(&info) == 0) {
    total = static_cast<uint64_t>(info.totalram) * info.mem_unit;
    available = static_cast<uint64_t>(info.freeram) * info.mem_unit;
  }
  // MemAvailable counts reclaimable cache, which is what "free" means to a user.
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  uint64_t kb = 0;
  while (meminfo >> key >> kb) {
    if (key == "MemAvailable:") {
      available = kb * 1024;
      break;
    }
    meminfo.ignore(64, '\n');
  }
  const DWORD length = status->dwLength;
  *status = {};
  status->dwLength = length;
  status->dwTotalPhys = Clamp32(total);
  status->dwAvailPhys = Clamp32(available);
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
