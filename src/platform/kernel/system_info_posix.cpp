// The system queries answered on Linux: /proc, statvfs, sysinfo and the XDG folders.
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "kernel/host_system.h"

namespace plat::host {

std::string ProgramFile() {
  char host[4096];
  const ssize_t n = readlink("/proc/self/exe", host, sizeof host - 1);
  if (n <= 0) return {};
  return std::string(host, static_cast<size_t>(n));
}

std::string WindowsDirectory() {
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
  return dir;
}

bool QueryDiskSpace(const std::string& hostPath, DiskSpace& space) {
  struct statvfs vfs;
  if (statvfs(hostPath.empty() ? "/" : hostPath.c_str(), &vfs) != 0) return false;
  space.unitBytes = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  space.freeUnits = vfs.f_bavail;
  space.totalUnits = vfs.f_blocks;
  return true;
}

MemorySize QueryMemory() {
  MemorySize size;
  struct sysinfo info;
  if (sysinfo(&info) == 0) {
    size.total = static_cast<uint64_t>(info.totalram) * info.mem_unit;
    size.available = static_cast<uint64_t>(info.freeram) * info.mem_unit;
  }
  // MemAvailable counts reclaimable cache, which is what "free" means to a user.
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  uint64_t kb = 0;
  while (meminfo >> key >> kb) {
    if (key == "MemAvailable:") {
      size.available = kb * 1024;
      break;
    }
    meminfo.ignore(64, '\n');
  }
  return size;
}

}  // namespace plat::host
