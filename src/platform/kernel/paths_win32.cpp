// Windows paths on Windows: the framework's paths are already host paths, only
// their text changes (CP932 to UTF-8 here, UTF-16 at the system's wide calls,
// so names outside the user's ANSI code page still open); and the host file calls.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <filesystem>

#include "kernel/host_files.h"
#include "kernel/wide_win32.h"
#include "plat/paths.h"
#include "plat/text.h"

namespace plat {

std::string ToHostPath(std::string_view windowsPath) { return Cp932ToUtf8(windowsPath); }

std::string ToWindowsPath(std::string_view hostPath) {
  std::string path = Utf8ToCp932(hostPath);
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

bool IsWritableFolder(std::string_view windowsPath) {
  std::wstring folder = Utf8ToWide(ToHostPath(windowsPath));
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  // The read-only attribute says nothing of a folder's rights: only a file made there tells.
  if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
  const std::wstring probe = folder + L"om-write-probe-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
  const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

std::string UserDataFolder(std::string_view name) {
  const wchar_t* base = _wgetenv(L"LOCALAPPDATA");
  if (!base || !*base) base = _wgetenv(L"APPDATA");
  if (!base || !*base) return {};
  const std::string part = Cp932ToUtf8(name);
  if (part.empty() || part == "." || part == ".." || part.find_first_of("/\\:") != std::string::npos) return {};
  const std::filesystem::path dir = std::filesystem::path(base) / L"om" / Utf8ToWide(part);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir, ec)) return {};
  return ToWindowsPath(WideToUtf8(dir.native())) + "\\";
}

std::FILE* OpenHostFile(const std::string& hostPath, const char* mode) {
  if (!mode) return nullptr;
  std::FILE* f = _wfopen(Utf8ToWide(hostPath).c_str(), Utf8ToWide(mode).c_str());
  if (!f) return nullptr;
  // A pipe or device in place of a data file is refused before a read, as on every host.
  if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)))) != FILE_TYPE_DISK) {
    std::fclose(f);
    errno = EINVAL;
    return nullptr;
  }
  return f;
}

bool IsOtherThanRegularFile(std::string_view windowsPath) {
  const DWORD attributes = GetFileAttributesW(Utf8ToWide(ToHostPath(windowsPath)).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

namespace host {

bool Stat(const std::string& path, FileInfo& info) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(Utf8ToWide(path).c_str(), GetFileExInfoStandard, &data)) return false;
  info.directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  info.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return true;
}

bool ListDirectory(const std::string& folder, std::vector<std::string>& names) {
  std::wstring pattern = Utf8ToWide(folder.empty() ? std::string(".") : folder);
  if (pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    names.push_back(WideToUtf8(entry.cFileName));
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  return true;
}

bool RemoveFile(const std::string& path) { return DeleteFileW(Utf8ToWide(path).c_str()) != FALSE; }

// Binary: the runtime's default text mode would turn every 0x0A byte into two.
int CreateOutputFile(const std::string& path) {
  return _wopen(Utf8ToWide(path).c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                _S_IREAD | _S_IWRITE);
}
bool IsStream(int fd) { return GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) != FILE_TYPE_DISK; }

bool WriteAt(int fd, const uint8_t* data, size_t size, int64_t at) {
  // One writer per file (the capture's lock): seek and write need not be one call.
  if (at >= 0 && _lseeki64(fd, at, SEEK_SET) != at) return false;
  while (size > 0) {
    const unsigned chunk = static_cast<unsigned>(std::min<size_t>(size, 1u << 30));
    const int n = _write(fd, data, chunk);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool CutTo(int fd, uint64_t size) { return _chsize_s(fd, static_cast<int64_t>(size)) == 0; }
void CloseFile(int fd) { _close(fd); }

}  // namespace host
}  // namespace plat
