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

}  // namespace plat
