// The ANSI code page (CP932) and conversions at the platform's edges.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace plat {

bool IsCp932LeadByte(uint8_t byte);
// Upper-cases ASCII letters, leaving the second byte of double-byte characters alone.
void UpperCaseCp932(std::span<char> text);

// Invalid or unmappable input becomes '?' (one per bad byte), so edges never fail.
std::string Cp932ToUtf8(std::string_view cp932);
std::u32string Cp932ToUtf32(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);

// UTF-8 and UTF-32 (code points): an invalid UTF-8 byte, or a code point that
// UTF-8 cannot hold, becomes U+FFFD.
std::u32string Utf8ToUtf32(std::string_view utf8);
std::string Utf32ToUtf8(std::u32string_view text);

}  // namespace plat
