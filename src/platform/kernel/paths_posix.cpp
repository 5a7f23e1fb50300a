// Windows-style paths onto a POSIX file system: one root for every drive, slashes,
// UTF-8 names matched without regard to case; and the host file calls.
#include "plat/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <cstring>

#include "kernel/host_files.h"
#include "plat/text.h"

namespace plat {
namespace {

// lstat does not follow links, so a link whose target is missing still counts as an existing name.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Folds ASCII letters only. The bytes of other UTF-8 characters are all above that range and must
// match exactly.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// The entry of `directory` named `part` without regard to case, or `part` itself.
std::string MatchEntry(const std::string& directory, const std::string& part) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return part;
  std::string found = part;
  // Where several entries differ only in case, the first one the directory yields wins.
  while (dirent* entry = readdir(dir)) {
    if (SameIgnoringCase(entry->d_name, part)) {
      found = entry->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

}  // namespace

bool IsWritableFolder(std::string_view windowsPath) {
  const std::string host = ToHostPath(windowsPath);
  struct stat st{};
  // Creating a file in a folder takes search permission as well as write permission, hence both
  // bits.
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(host.c_str(), W_OK | X_OK) == 0;
}

std::string UserDataFolder(std::string_view name) {
  std::string base;
  // A relative XDG_DATA_HOME is passed over in favour of HOME.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home) base = std::string(home) + "/.local/share";
  else return {};
  const std::string part = Cp932ToUtf8(name);
  // The name must be a single component, since a slash or ".." would lead out of the "om" folder.
  if (part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos) return {};
  const std::filesystem::path dir = std::filesystem::path(base) / "om" / part;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // This test decides the outcome, so a folder that already existed is as good as a new one.
  if (!std::filesystem::is_directory(dir, ec)) return {};
  return ToWindowsPath(dir.string()) + "\\";
}

// With "/data/bgm.ogg" on disk, "C:\Data\BGM.ogg" loses its drive, becomes "/Data/BGM.ogg" and is
// resolved to "/data" and then "/data/bgm.ogg". Parts without a match stay as written, so a path
// for a new file still comes out usable.
std::string ToHostPath(std::string_view windowsPath) {
  std::string path = Cp932ToUtf8(windowsPath);
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
    path.erase(0, 2);  // one file system: every drive is its root
  // Must follow the conversion to UTF-8: in CP932 the second byte of a character can be a
  // backslash, which would be replaced here.
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty() || Exists(path)) return path;

  // Resolve part by part, matching names that differ only in case.
  std::string resolved;
  size_t pos = 0;
  if (path[0] == '/') {
    resolved = "/";
    pos = 1;
  }
  // The bound includes the end so that "Data/" finishes with an empty part and keeps its slash.
  // Empty parts between doubled slashes add nothing.
  while (pos <= path.size()) {
    const size_t slash = path.find('/', pos);
    const std::string part = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    if (!part.empty()) {
      const std::string base = resolved.empty() ? std::string() : resolved;
      const std::string candidate = base + part;
      // An exact name is preferred over one that differs in case, and it saves reading the
      // directory.
      const std::string name = Exists(candidate.empty() ? "." : candidate) ? part : MatchEntry(base, part);
      resolved = base + name;
    }
    if (slash == std::string::npos) break;
    if (!resolved.empty() && resolved.back() != '/') resolved += '/';
    pos = slash + 1;
  }
  return resolved;
}

std::string ToWindowsPath(std::string_view hostPath) {
  std::string path = Utf8ToCp932(hostPath);
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::FILE* OpenHostFile(const std::string& hostPath, const char* mode) {
  if (!mode) return nullptr;
  std::string fopenMode;
  for (const char* m = mode; *m; ++m)
    if (*m != 't') fopenMode += *m;  // text mode is the only mode on this host
  int flags = 0;
  const bool plus = fopenMode.find('+') != std::string::npos;
  // The flags have to agree with the mode given to fdopen below: "r+b" gives O_RDWR, "wb" gives
  // O_WRONLY with creation and truncation.
  switch (fopenMode.empty() ? '\0' : fopenMode[0]) {
    case 'r':
      flags = plus ? O_RDWR : O_RDONLY;
      break;
    case 'w':
      flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
      break;
    case 'a':
      flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
      break;
    default:
      errno = EINVAL;
      return nullptr;
  }
  if (fopenMode.find('x') != std::string::npos) flags |= O_EXCL;
  // Without O_NONBLOCK a FIFO would hold open() until someone opens its other
  // end; with it, anything but a regular file is seen and refused before a read.
  const int fd = open(hostPath.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat st;
  // Directories are caught here too, since a read-only open of one succeeds.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EINVAL;
    return nullptr;
  }
  // The flag was needed only for opening; clearing it gives the stream ordinary blocking reads and
  // writes.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* f = fdopen(fd, fopenMode.c_str());
  // On success the stream owns the descriptor and fclose closes it; on failure it must be closed
  // here.
  if (!f) close(fd);
  return f;
}

// A missing path gives false, while a directory gives true.
bool IsOtherThanRegularFile(std::string_view windowsPath) {
  struct stat st;
  return stat(ToHostPath(windowsPath).c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

namespace host {

bool Stat(const std::string& path, FileInfo& info) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  info.directory = S_ISDIR(st.st_mode);
  info.size = static_cast<uint64_t>(st.st_size);
  return true;
}

bool ListDirectory(const std::string& folder, std::vector<std::string>& names) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  while (dirent* entry = readdir(dir)) {
    // Names are added behind whatever the caller's vector already holds.
    names.emplace_back(entry->d_name);
  }
  closedir(dir);
  return true;
}

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

int CreateOutputFile(const std::string& path) { return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666); }
// Only ESPIPE means a stream; another lseek failure, such as a bad descriptor, gives false.
bool IsStream(int fd) { return lseek(fd, 0, SEEK_CUR) < 0 && errno == ESPIPE; }

// One call may write only part. If 4 of 10 bytes go out at offset 100, the next round writes 6 at
// 104. An interrupted call is repeated, and a negative offset uses write because pwrite fails on a
// pipe.
bool WriteAt(int fd, const uint8_t* data, size_t size, int64_t at) {
  while (size > 0) {
    const ssize_t n = at < 0 ? write(fd, data, size) : pwrite(fd, data, size, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
    if (at >= 0) at += n;
  }
  return true;
}

// A size beyond the present end lengthens the file with zero bytes.
bool CutTo(int fd, uint64_t size) { return ftruncate(fd, static_cast<off_t>(size)) == 0; }
void CloseFile(int fd) { close(fd); }

}  // namespace host
}  // namespace plat
