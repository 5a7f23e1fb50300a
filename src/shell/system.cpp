// System queries, the program's directory and the one-number settings files.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "om/display.h"
#include "om/shell.h"
#include "plat/paths.h"
#include "shell/fixed_text.h"
#include "win/crt.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/mm.h"

namespace {

constexpr size_t PathSize = 256;
char DirectoryBuffer[PathSize];
char RedirectName[PathSize];  // keeps its value between calls
bool DirectoryCut = false;    // the last ExeDirectory text did not fit its buffer

// The settings file's path, ExeDirectory(1) + name; empty when it does not fit
// the path buffer, since a cut path would name some other file.
std::string SettingsPath(const char* name) {
  std::string path = std::string(ExeDirectory(1)) + (name ? name : "");
  if (DirectoryCut || path.size() >= PathSize) return {};
  return path;
}

}  // namespace

const char* ExeDirectory(int32_t redirect) {
  DirectoryCut = win::GetModuleFileNameA(AppState.Instance, DirectoryBuffer, PathSize) >= PathSize - 1;
  size_t end = std::strlen(DirectoryBuffer);
  while (end > 0 && DirectoryBuffer[end - 1] != '\\') DirectoryBuffer[--end] = '\0';
  // Settings of a program whose own folder is read-only (installed system-wide) go
  // to the user's data folder instead, under the program's folder name.
  const bool fallback = redirect && !AppState.DataRoot[0] && !DirectoryCut && !plat::IsWritableFolder(DirectoryBuffer);
  if (redirect && (AppState.DataRoot[0] || fallback)) {
    // Back from two before the end to the previous backslash: the program's own directory name.
    for (size_t i = end >= 2 ? end - 2 : 0; end >= 2; --i) {
      if (DirectoryBuffer[i] == '\\') {
        fixedtext::CopyCut(RedirectName, DirectoryBuffer + i + 1);
        break;
      }
      if (i == 0) break;
    }
    std::string redirected;
    if (AppState.DataRoot[0]) {
      redirected = std::string(AppState.DataRoot) + "\\" + RedirectName;
    } else {
      std::string name = RedirectName;
      if (!name.empty() && name.back() == '\\') name.pop_back();
      redirected = plat::UserDataFolder(name);
    }
    if (!redirected.empty()) {
      DirectoryCut = DirectoryCut || redirected.size() >= PathSize;
      fixedtext::CopyCut(DirectoryBuffer, redirected);
    }
  }
  return DirectoryBuffer;
}

namespace omSystem {

void LoadDataRoot(const char* name) {
  char windows[PathSize] = {};
  const win::UINT n = win::GetWindowsDirectoryA(windows, PathSize);
  if (n >= PathSize) windows[0] = '\0';
  std::string path = windows;
  // Only a drive root (C:\) ends in its backslash; a trailing 0x5C may be half of a double-byte character.
  const bool driveRoot = path.size() == 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
                         path[2] == '\\';
  if (!driveRoot) path += '\\';
  path += name ? name : "";
  AppState.DataRoot[0] = '\0';
  std::FILE* file = win::fopen(path.c_str(), "rt");
  if (!file) return;
  char line[PathSize] = {};
  if (!std::fgets(line, sizeof line, file)) line[0] = '\0';
  std::fclose(file);
  size_t len = std::strlen(line);
  if (len > 0 && line[len - 1] == '\n') line[--len] = '\0';
  if (len > 0 && line[len - 1] == '\r') line[--len] = '\0';  // a file written on the original system
  if (len > 0 && line[len - 1] == '\\') line[--len] = '\0';
  fixedtext::CopyCut(AppState.DataRoot, line);
}

void SaveNumber(const char* name, int32_t value) { SaveValue(name, value); }

int32_t LoadNumber(const char* name) { return LoadValue(name); }

int32_t SaveValue(const char* name, int32_t value) {
  const std::string path = SettingsPath(name);
  std::FILE* file = path.empty() ? nullptr : win::fopen(path.c_str(), "wt");
  if (!file) return 0;
  std::fprintf(file, "%d", value);
  return std::fclose(file);
}

int32_t LoadValue(const char* name) {
  int32_t value = 0;  // a missing file or one without a number reads as 0
  const std::string path = SettingsPath(name);
  std::FILE* file = path.empty() ? nullptr : win::fopen(path.c_str(), "rt");
  if (!file) return value;
  if (std::fscanf(file, "%d", &value) != 1) value = 0;
  std::fclose(file);
  return value;
}

int32_t CheckColorDepth(const char* settings) {
  static const char* const Colours[] = {"16", "256", "65536", "1670万"};
  int32_t level = 0;
  switch (ScreenState.ColorBits) {
    case 8: level = 1; break;
    case 16: level = 2; break;
    case 24:
    case 32: level = 3; break;
    default: level = 0; break;
  }
  if (level == 0 || ScreenState.Fullscreen || GetDisplayBits() >= ScreenState.ColorBits) return 1;
  Message(
      "　ウィンドウ状態で実行しようとしていますが、"
      "画面が%s色以下に設定されています。\n"
      "正しく動作させるには、%s色以上に設定するか、"
      "フルスクリーンで実行させて下さい。",
      Colours[level - 1], Colours[level]);
  const std::string name = settings ? settings : "";
  const char* question = name.empty() ? nullptr : name == "*" ? "フルスクリーンに切り換えますか？" : "フルスクリーンに設定し直しますか？";
  if (!question || !Ask("%s", question)) {
    Shutdown();
    return 0;
  }
  if (name != "*") SaveNumber(settings, 1);
  ScreenState.Fullscreen = 1;
  return 1;
}

uint32_t GetDiskFree(char letter) {
  char root[] = "?:\\";
  root[0] = letter;
  win::DWORD perCluster = 0, perSector = 0, freeClusters = 0, total = 0;
  if (!win::GetDiskFreeSpaceA(root, &perCluster, &perSector, &freeClusters, &total)) return 0;
  return perCluster * perSector * freeClusters;  // 32-bit, as the original: above 4 GiB it wraps
}

uint32_t GetFreeMemory() {
  win::MEMORYSTATUS status;
  status.dwLength = 32;
  win::GlobalMemoryStatus(&status);
  return status.dwAvailPhys;
}

win::BOOL SetMousePos(int32_t x, int32_t y) { return win::SetCursorPos(x + AppState.WindowX, y + AppState.WindowY); }

const char* CommandLine() { return AppState.CommandLine; }

void GetDate(int32_t* year, int32_t* month, int32_t* day, char* weekday) {
  static const char* const Days[] = {"日", "月", "火", "水", "木", "金", "土"};
  win::SYSTEMTIME t;
  win::GetLocalTime(&t);
  if (year) *year = t.wYear;
  if (month) *month = t.wMonth;
  if (day) *day = t.wDay;
  if (weekday) std::memcpy(weekday, Days[t.wDayOfWeek % 7], 3);
}

void GetTime(int32_t* hour, int32_t* minute, int32_t* second) {
  win::SYSTEMTIME t;
  win::GetLocalTime(&t);
  if (hour) *hour = t.wHour;
  if (minute) *minute = t.wMinute;
  if (second) *second = t.wSecond;
}

int32_t GetDisplayBits() {
  win::HDC dc = win::GetDC(AppState.MainWindow);
  const int32_t bits = win::GetDeviceCaps(dc, win::BITSPIXEL);
  win::ReleaseDC(AppState.MainWindow, dc);
  return bits;
}

int32_t GetOsVersion() {
  win::OSVERSIONINFOA info;
  info.dwOSVersionInfoSize = 148;
  win::GetVersionExA(&info);
  switch (info.dwPlatformId) {
    case win::VER_PLATFORM_WIN32s: return 310;
    case win::VER_PLATFORM_WIN32_WINDOWS:
      if (info.dwMajorVersion == 4) return info.dwMinorVersion == 0 ? 950 : 980;
      return static_cast<int32_t>(info.dwMajorVersion * 100 + info.dwMinorVersion);
    case win::VER_PLATFORM_WIN32_NT:
      if (info.dwMajorVersion == 5) return 2000;
      return static_cast<int32_t>(info.dwMajorVersion * 1000 + info.dwMinorVersion * 10);
    default: return -1;
  }
}

}  // namespace omSystem
