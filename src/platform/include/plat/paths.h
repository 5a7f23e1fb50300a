// Windows-style paths of the framework (backslashes, drive letters, any case)
// mapped to host paths. The one place where that mapping lives.
#pragma once
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace plat {

// "C:\Data\Bmp\Block.BMP" -> "/data/bmp/block.bmp" style: the drive is dropped,
// backslashes become slashes, CP932 becomes UTF-8, and each part that does not
// exist with its exact name is matched without regard to case.
std::string ToHostPath(std::string_view windowsPath);
// A host path as the framework sees it: slashes become backslashes, UTF-8 becomes CP932.
std::string ToWindowsPath(std::string_view hostPath);
// A host path (UTF-8) for the standard library's streams, which on Windows
// would read a narrow path in the ANSI code page.
std::filesystem::path HostFsPath(std::string_view hostPath);

// Whether a folder (a Windows path) exists and this process may write in it.
bool IsWritableFolder(std::string_view windowsPath);
// Where programs whose own folder is read-only keep their settings: the folder
// `name` under $XDG_DATA_HOME/om (else ~/.local/share/om), created on demand;
// a Windows path with its trailing backslash, empty when it cannot be made.
std::string UserDataFolder(std::string_view name);

// The one way the layer opens files (host paths, fopen's modes, 't' too): only
// regular files. A FIFO, device or folder is refused at once (null, errno
// EINVAL) instead of blocking in open() or reading without end.
std::FILE* OpenHostFile(const std::string& hostPath, const char* mode);
// Whether a Windows path names something that exists but is not a regular file,
// so that a report can say why it could not be read.
bool IsOtherThanRegularFile(std::string_view windowsPath);

// Case-insensitive wildcard match ('*' any run, '?' one character) of CP932 names.
bool MatchWildcard(std::string_view pattern, std::string_view name);

}  // namespace plat
