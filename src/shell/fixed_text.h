// Texts in fixed buffers: cut to fit, never past the buffer, and never through
// the middle of a double-byte character.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <span>
#include <string_view>

namespace fixedtext {

// Length of the longest prefix of `text` (at most `limit` bytes) that ends on a character boundary.
size_t FitLength(std::string_view text, size_t limit);
// Copies `text` into `buffer` with its terminating 0, cut to fit.
void CopyCut(std::span<char> buffer, std::string_view text);
// The part of a path after its last folder separator. A double-byte
// character's second byte may be a backslash code (as in "ソ" or "表") and is
// not one; a lead byte without its second byte ends the walk.
const char* AfterLastBackslash(const char* path);
// vsnprintf into `buffer`, cut on a character boundary when it does not fit.
void FormatCut(std::span<char> buffer, const char* format, va_list args);

}  // namespace fixedtext
