// The host's file system under the file services: host paths (UTF-8), as
// ToHostPath makes them. The one place each host's file calls live.
#pragma once
#include <cstddef>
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

// A file written while the program runs (an audio capture), by descriptor:
// made anew, binary; a pipe is written in order, anything else at given places.
// Failures leave errno set.
int CreateOutputFile(const std::string& path);  // -1 on failure
bool IsStream(int fd);                           // a pipe or other unseekable file
// At `at`, or (at < 0) where the stream stands; false unless every byte went.
bool WriteAt(int fd, const uint8_t* data, size_t size, int64_t at);
bool CutTo(int fd, uint64_t size);
void CloseFile(int fd);

}  // namespace plat::host
