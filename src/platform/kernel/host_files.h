// The host's file system under the file services: host paths (UTF-8), as
// ToHostPath makes them. The one place each host's file calls live.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat::host {

struct FileInfo {
  bool directory = false;
  uint64_t size = 0;
};
bool Stat(const std::string& path, FileInfo& info);
// Every name in a folder (UTF-8, "." and ".." too, as a file search lists them);
// false when it cannot be read.
bool ListDirectory(const std::string& folder, std::vector<std::string>& names);
bool RemoveFile(const std::string& path);

}  // namespace plat::host
