// The file services that take Windows paths (the runtime's fopen, file search,
// deletion, attributes) over the host's file calls, and wildcard matching.
#include "plat/paths.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "kernel/handles.h"
#include "kernel/host_files.h"
#include "layer/host.h"
#include "plat/text.h"
#include "win/crt.h"
#include "win/kernel.h"

namespace plat {

// Going through u8string makes the bytes count as UTF-8, whatever narrow encoding the host uses
// for paths.
std::filesystem::path HostFsPath(std::string_view hostPath) {
  return std::filesystem::path(std::u8string(hostPath.begin(), hostPath.end()));
}

// True when the pattern covers the whole name. For "A*c" against "abcbc" the star first takes "b"
// and "c" matches, but "bc" is left over; the star is then widened to "bcb" and the last "c"
// completes the match.
bool MatchWildcard(std::string_view pattern, std::string_view name) {
  // '*' with one backtracking point; '?' takes one character, a double-byte one whole.
  auto length = [](std::string_view text, size_t i) {
    // A lead byte at the very end counts as one character, so neither index can run past its text.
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
      // Double-byte characters are compared exactly. Their second byte can have the value of an
      // ASCII letter, and folding it would make different characters equal.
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
    // On a mismatch the latest star takes one more whole character and matching resumes just
    // behind it. Earlier stars need no retry.
    p = starP + 1;
    starN += length(name, starN);
    n = starN;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Stars left over match nothing, so "abc*" accepts "abc"; any other remainder means the name was
  // too short.
  return p == pattern.size();
}

}  // namespace plat

namespace {

// A snapshot of the matches, taken in full by FindFirstFileA. FindNextFileA only moves next, the
// index of the entry to hand out, so later changes on disk do not show.
struct FileSearch final : win::KernelObject {
  std::vector<win::WIN32_FIND_DATAA> found;
  size_t next = 0;
};

// Expects directory to end in a separator, since the name is simply appended. False tells the
// caller to leave the entry out, as when it vanished after the listing.
bool FillFindData(const std::string& directory, const std::string& hostName, win::WIN32_FIND_DATAA& data) {
  const std::string windowsName = plat::Utf8ToCp932(hostName);
  if (windowsName.size() >= sizeof data.cFileName) return false;  // not representable: skipped
  plat::host::FileInfo info;
  if (!plat::host::Stat(directory + hostName, info)) return false;
  data = {};
  data.dwFileAttributes = info.directory ? win::FILE_ATTRIBUTE_DIRECTORY : win::FILE_ATTRIBUTE_NORMAL;
  const uint64_t size = info.size;
  // The size is split into 32-bit halves: 5 GiB, 0x140000000, gives high 1 and low 0x40000000.
  data.nFileSizeHigh = static_cast<win::DWORD>(size >> 32);
  data.nFileSizeLow = static_cast<win::DWORD>(size);
  std::memcpy(data.cFileName, windowsName.c_str(), windowsName.size() + 1);
  return true;
}

}  // namespace

namespace win {

std::FILE* fopen(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  const std::string host = plat::ToHostPath(path);
  std::FILE* file = plat::OpenHostFile(host, mode);
  // Covers each mode that can write, "r+" included. The note is made at opening, before any data
  // is written.
  if (file && std::strpbrk(mode, "wa+")) plat::host::NoteFileChanged(host);
  return file;
}

int remove(const char* path) {
  if (!path) return -1;
  const std::string host = plat::ToHostPath(path);
  if (!plat::host::RemoveFile(host)) return -1;
  plat::host::NoteFileChanged(host);
  return 0;
}

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const std::string_view whole(pattern);
  const size_t cut = whole.find_last_of("\\/");
  // The separator stays with the directory: "data\*.txt" splits into "data\" and "*.txt". A
  // pattern without one searches the current folder.
  const std::string directoryPart = cut == std::string_view::npos ? std::string() : std::string(whole.substr(0, cut + 1));
  const std::string namePattern(cut == std::string_view::npos ? whole : whole.substr(cut + 1));
  std::string directory = directoryPart.empty() ? std::string("./") : plat::ToHostPath(directoryPart);
  if (!directory.empty() && directory.back() != '/' && directory.back() != '\\') directory += '/';

  auto search = std::make_unique<FileSearch>();
  if (std::vector<std::string> names; plat::host::ListDirectory(directory, names)) {
    // Name order as bytes with ASCII letters folded, the same on every host (a
    // runtime's own case-blind compare may take bytes as signed or by locale).
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
      return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto fold = [](char c) {
          const auto u = static_cast<uint8_t>(c);
          return static_cast<uint8_t>((u >= 'A' && u <= 'Z') ? u - 'A' + 'a' : u);
        };
        return fold(x) < fold(y);
      });
    });
    for (const auto& name : names) {
      WIN32_FIND_DATAA entry;
      // The pattern is CP932, so the name is converted before matching, while FillFindData gets
      // the UTF-8 name to reach the file.
      if (plat::MatchWildcard(namePattern, plat::Utf8ToCp932(name)) && FillFindData(directory, name, entry))
        search->found.push_back(entry);
    }
  } else {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // A folder that was read but holds no match gets a different error from one that could not be
  // read.
  if (search->found.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *data = search->found[0];
  // Entry 0 has just been handed out, so the next call starts at 1.
  search->next = 1;
  return plat::handles::Add(std::move(search));
}

BOOL FindNextFileA(HANDLE handle, WIN32_FIND_DATAA* data) {
  auto* search = plat::handles::Get<FileSearch>(handle);
  if (!search || !data) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The index stays at the end, so further calls keep failing with the same error.
  if (search->next >= search->found.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *data = search->found[search->next++];
  return TRUE;
}

BOOL FindClose(HANDLE handle) {
  // The type check keeps this call from closing a handle that names another kind of object, such
  // as a mutex.
  if (!plat::handles::Get<FileSearch>(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  plat::handles::Close(handle);
  return TRUE;
}

BOOL DeleteFileA(const char* path) {
  if (!path || !plat::host::RemoveFile(plat::ToHostPath(path))) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  return TRUE;
}

DWORD GetFileAttributesA(const char* path) {
  plat::host::FileInfo info;
  if (!path || !plat::host::Stat(plat::ToHostPath(path), info)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  return info.directory ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

}  // namespace win
