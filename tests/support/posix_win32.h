// The few POSIX calls the unit tests make, for their Windows build (included
// before every test source there), on the C runtime alone.
#pragma once
#include <direct.h>
#include <errno.h>
#include <io.h>
#include <process.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>


inline int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && getenv(name)) return 0;
  return _putenv_s(name, value) == 0 ? 0 : -1;
}
inline int unsetenv(const char* name) { return _putenv_s(name, "") == 0 ? 0 : -1; }

inline int mkdir(const char* path, int) { return _mkdir(path); }
// Windows has no FIFOs in its file system.
inline int mkfifo(const char*, int) {
  errno = ENOSYS;
  return -1;
}

inline char* mkdtemp(char* pattern) {
  if (_mktemp_s(pattern, strlen(pattern) + 1) != 0 || _mkdir(pattern) != 0) return nullptr;
  return pattern;
}
