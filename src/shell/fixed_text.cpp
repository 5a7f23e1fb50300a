/*
 * Cuts byte text to a fixed size without splitting a double-byte character. FitLength walks from
 * the start to find the cut; CopyCut and FormatCut put their terminating 0 where it says and leave
 * an empty buffer alone.
 */
#include "shell/fixed_text.h"

#include <cstdio>
#include <cstring>

#include "win/kernel.h"

namespace fixedtext {

size_t FitLength(std::string_view text, size_t limit) {
  size_t i = 0;
  while (i < text.size()) {
    // A lead byte without its second byte is a broken character: it is dropped too.
    const size_t width = win::IsDBCSLeadByte(static_cast<win::BYTE>(text[i])) ? 2 : 1;
    // With a limit of 3 and two double-byte characters, the second would need 4 bytes, so the
    // result is 2.
    if (i + width > limit || i + width > text.size()) break;
    i += width;
  }
  return i;
}

void CopyCut(std::span<char> buffer, std::string_view text) {
  if (buffer.empty()) return;
  const size_t n = FitLength(text, buffer.size() - 1);
  std::memcpy(buffer.data(), text.data(), n);
  buffer[n] = '\0';
}

const char* AfterLastBackslash(const char* path) {
  const char* start = path;
  for (const char* p = path; *p; ++p) {
    if (win::IsDBCSLeadByte(static_cast<win::BYTE>(*p))) {
      if (!p[1]) break;
      ++p;
    } else if (*p == '\\') {
      start = p + 1;
    }
  }
  return start;
}

void FormatCut(std::span<char> buffer, const char* format, va_list args) {
  if (buffer.empty()) return;
  const int written = std::vsnprintf(buffer.data(), buffer.size(), format ? format : "", args);
  if (written < 0) {
    buffer[0] = '\0';
    return;
  }
  const size_t kept = std::strlen(buffer.data());
  // vsnprintf cuts by bytes and can leave a lone lead byte at the end; FitLength drops it.
  buffer[FitLength(std::string_view(buffer.data(), kept), kept)] = '\0';
}

}  // namespace fixedtext
