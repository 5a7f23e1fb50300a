// Kernel services (KERNEL32-shaped): named mutex, module and directories,
// system queries, file search and the ANSI code page (CP932).
#pragma once
#include <cstddef>
#include "win/types.h"

namespace win {

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;

constexpr uint32_t MAX_PATH = 260;
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

DWORD GetLastError();
void SetLastError(DWORD error);

// A named mutex is a guard between processes: a second creator of the same
// name gets a handle too, with ERROR_ALREADY_EXISTS.
HANDLE CreateMutexA(void* securityAttributes, BOOL initialOwner, const char* name);
BOOL ReleaseMutex(HANDLE mutex);
BOOL CloseHandle(HANDLE handle);

HMODULE GetModuleHandleA(const char* name);
DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size);
UINT GetWindowsDirectoryA(char* buffer, UINT size);
BOOL GetDiskFreeSpaceA(const char* root, DWORD* sectorsPerCluster, DWORD* bytesPerSector,
                       DWORD* freeClusters, DWORD* totalClusters);
void Sleep(DWORD milliseconds);

struct MEMORYSTATUS {
  DWORD dwLength = 0;
  DWORD dwMemoryLoad = 0;
  uint32_t dwTotalPhys = 0;
  uint32_t dwAvailPhys = 0;
  uint32_t dwTotalPageFile = 0;
  uint32_t dwAvailPageFile = 0;
  uint32_t dwTotalVirtual = 0;
  uint32_t dwAvailVirtual = 0;
};
static_assert(sizeof(MEMORYSTATUS) == 32);
void GlobalMemoryStatus(MEMORYSTATUS* status);

struct SYSTEMTIME {
  WORD wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};
void GetLocalTime(SYSTEMTIME* time);

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize = 0;
  DWORD dwMajorVersion = 0;
  DWORD dwMinorVersion = 0;
  DWORD dwBuildNumber = 0;
  DWORD dwPlatformId = 0;
  char szCSDVersion[128] = {};
};
static_assert(sizeof(OSVERSIONINFOA) == 148);
BOOL GetVersionExA(OSVERSIONINFOA* info);

// File search with case-insensitive wildcards ('*', '?') in the last part.
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes = 0;
  DWORD nFileSizeHigh = 0;
  DWORD nFileSizeLow = 0;
  char cFileName[MAX_PATH] = {};
};
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data);
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE search);
BOOL DeleteFileA(const char* path);
DWORD GetFileAttributesA(const char* path);
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// The ANSI code page is CP932.
constexpr UINT CP_ACP = 0;
constexpr UINT CP_932 = 932;
UINT GetACP();
BOOL IsDBCSLeadByte(BYTE byte);

}  // namespace win
