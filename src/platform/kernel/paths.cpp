// Windows-style paths onto the host's file system, and the file services
// that take such paths (the runtime's fopen, file search, deletion).
#include "plat/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <cstring>

#include "kernel/handles.h"
#include "layer/host.h"
#include "plat/text.h"
#include "win/crt.h"
#include "win/kernel.h"

namespace plat {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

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
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(host.c_str(), W_OK | X_OK) == 0;
}

std::string UserDataFolder(std::string_view name) {
  std::string base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home) base = std::string(home) + "/.local/share";
  else return {};
  const std::string part = Cp932ToUtf8(name);
  if (part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos) return {};
  const std::filesystem::path dir = std::filesystem::path(base) / "om" / part;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir, ec)) return {};
  return ToWindowsPath(dir.string()) + "\\";
}

std::string ToHostPath(std::string_view windowsPath) {
  std::string path = Cp932ToUtf8(windowsPath);
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
    path.erase(0, 2);  // one file system: every drive is its root
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty() || Exists(path)) return path;

  // Resolve part by part, matching names that differ only in case.
  std::string resolved;
  size_t pos = 0;
  if (path[0] == '/') {
    resolved = "/";
    pos = 1;
  }
  while (pos <= path.size()) {
    const size_t slash = path.find('/', pos);
    const std::string part = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    if (!part.empty()) {
      const std::string base = resolved.empty() ? std::string() : resolved;
      const std::string candidate = base + part;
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

bool MatchWildcard(std::string_view pattern, std::string_view name) {
  // '*' with one backtracking point; '?' takes one character, a double-byte one whole.
  auto length = [](std::string_view text, size_t i) {
    return (i + 1 < text.size() && IsCp932LeadByte(static_cast<uint8_t>(text[i]))) ? size_t{2} : size_t{1};
  };
  auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
  size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size()) {
      if (pattern[p] == '*') {
        starP = p++;
        starN = n;
        continue;
      }
      if (pattern[p] == '?') {
        ++p;
        n += length(name, n);
        continue;
      }
      const size_t pl = length(pattern, p), nl = length(name, n);
      const bool same = pl == nl && (pl == 2 ? pattern.substr(p, 2) == name.substr(n, 2)
                                            : upper(pattern[p]) == upper(name[n]));
      if (same) {
        p += pl;
        n += nl;
        continue;
      }
    }
    if (starP == std::string_view::npos) return false;
    p = starP + 1;
    starN += length(name, starN);
    n = starN;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::FILE* OpenHostFile(const std::string& hostPath, const char* mode) {
  if (!mode) return nullptr;
  int flags = 0;
  const bool plus = std::strchr(mode, '+') != nullptr;
  switch (mode[0]) {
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
  if (std::strchr(mode, 'x')) flags |= O_EXCL;
  // Without O_NONBLOCK a FIFO would hold open() until someone opens its other
  // end; with it, anything but a regular file is seen and refused before a read.
  const int fd = open(hostPath.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EINVAL;
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* f = fdopen(fd, mode);
  if (!f) close(fd);
  return f;
}

bool IsOtherThanRegularFile(std::string_view windowsPath) {
  struct stat st;
  return stat(ToHostPath(windowsPath).c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

}  // namespace plat

namespace {

struct FileSearch final : win::KernelObject {
  std::vector<win::WIN32_FIND_DATAA> found;
  size_t next = 0;
};

bool FillFindData(const std::string& directory, const std::string& hostName, win::WIN32_FIND_DATAA& data) {
  const std::string windowsName = plat::Utf8ToCp932(hostName);
  if (windowsName.size() >= sizeof data.cFileName) return false;  // not representable: skipped
  struct stat st;
  if (stat((directory + hostName).c_str(), &st) != 0) return false;
  data = {};
  data.dwFileAttributes = S_ISDIR(st.st_mode) ? win::FILE_ATTRIBUTE_DIRECTORY : win::FILE_ATTRIBUTE_NORMAL;
  const auto size = static_cast<uint64_t>(st.st_size);
  data.nFileSizeHigh = static_cast<win::DWORD>(size >> 32);
  data.nFileSizeLow = static_cast<win::DWORD>(size);
  std::memcpy(data.cFileName, windowsName.c_str(), windowsName.size() + 1);
  return true;
}

}  // namespace

namespace win {

std::FILE* fopen(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  std::string hostMode;
  for (const char* m = mode; *m; ++m)
    if (*m != 't') hostMode += *m;  // text mode is the only mode on this host
  const std::string host = plat::ToHostPath(path);
  std::FILE* file = plat::OpenHostFile(host, hostMode.c_str());
  if (file && hostMode.find_first_of("wa+") != std::string::npos) plat::host::NoteFileChanged(host);
  return file;
}

int remove(const char* path) {
  if (!path) return -1;
  const std::string host = plat::ToHostPath(path);
  const int result = std::remove(host.c_str());
  if (result == 0) plat::host::NoteFileChanged(host);
  return result;
}

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const std::string_view whole(pattern);
  const size_t cut = whole.find_last_of("\\/");
  const std::string directoryPart = cut == std::string_view::npos ? std::string() : std::string(whole.substr(0, cut + 1));
  const std::string namePattern(cut == std::string_view::npos ? whole : whole.substr(cut + 1));
  std::string directory = directoryPart.empty() ? std::string("./") : plat::ToHostPath(directoryPart);
  if (!directory.empty() && directory.back() != '/') directory += '/';

  auto search = std::make_unique<FileSearch>();
  if (DIR* dir = opendir(directory.c_str())) {
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
      return strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    for (const auto& name : names) {
      WIN32_FIND_DATAA entry;
      if (plat::MatchWildcard(namePattern, plat::Utf8ToCp932(name)) && FillFindData(directory, name, entry))
        search->found.push_back(entry);
    }
  } else {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (search->found.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *data = search->found[0];
  search->next = 1;
  return plat::handles::Add(std::move(search));
}

BOOL FindNextFileA(HANDLE handle, WIN32_FIND_DATAA* data) {
  auto* search = plat::handles::Get<FileSearch>(handle);
  if (!search || !data) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (search->next >= search->found.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *data = search->found[search->next++];
  return TRUE;
}

BOOL FindClose(HANDLE handle) {
  if (!plat::handles::Get<FileSearch>(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  plat::handles::Close(handle);
  return TRUE;
}

BOOL DeleteFileA(const char* path) {
  if (!path || unlink(plat::ToHostPath(path).c_str()) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  return TRUE;
}

DWORD GetFileAttributesA(const char* path) {
  struct stat st;
  if (!path || stat(plat::ToHostPath(path).c_str(), &st) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  return S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

}  // namespace win
