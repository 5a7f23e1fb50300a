// The code page's own tables (the same on every host) against the system's
// code page 932: Windows' MultiByteToWideChar and WideCharToMultiByte without
// best-fit guesses. Every code and every character of the Basic Multilingual
// Plane converts as the system converts it, "?" where the system refuses,
// except the few listed below, where the tables keep glibc's CP932.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>

#include "plat/text.h"

namespace {

std::string Hex(const std::string& s) {
  std::string h;
  for (unsigned char c : s) h += "0123456789abcdef"[c >> 4], h += "0123456789abcdef"[c & 15];
  return h;
}

std::string Utf8(const std::wstring& w) {
  char out[16];
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out, sizeof out, nullptr, nullptr);
  return std::string(out, n > 0 ? n : 0);
}

// The system's decoding of one whole unit; empty when it refuses it.
std::string SystemDecode(const std::string& in) {
  wchar_t out[4];
  const int n = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, in.data(), static_cast<int>(in.size()), out, 4);
  return n > 0 ? Utf8(std::wstring(out, n)) : std::string();
}

// The system's encoding of one character; empty when it has no code for it.
std::string SystemEncode(wchar_t c) {
  char out[8];
  BOOL guessed = FALSE;
  const int n = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, &c, 1, out, sizeof out, nullptr, &guessed);
  return n > 0 && !guessed ? std::string(out, n) : std::string();
}

// The system decodes byte 80 as U+0080; the tables, as glibc, refuse it.
TEST(CodePageTable, EveryCodeDecodesAsTheSystemDoes) {
  const std::map<std::string, std::string> apart = {{"\x80", "?"}};
  int checked = 0;
  for (int lead = 1; lead < 256; ++lead) {
    const std::string one(1, static_cast<char>(lead));
    if (!plat::IsCp932LeadByte(static_cast<uint8_t>(lead))) {
      const std::string system = SystemDecode(one);
      const auto known = apart.find(one);
      if (known != apart.end()) {
        EXPECT_EQ(Hex(system), Hex(Utf8(L"\u0080")));
        EXPECT_EQ(plat::Cp932ToUtf8(one), known->second);
      } else {
        ASSERT_EQ(Hex(plat::Cp932ToUtf8(one)), Hex(system.empty() ? "?" : system)) << Hex(one);
      }
      continue;
    }
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const std::string two = one + static_cast<char>(trail);
      std::string want = SystemDecode(two);
      // Refused: the lead byte costs one "?", the trail byte is read on its own.
      if (want.empty()) want = std::string("?").append(plat::Cp932ToUtf8(std::string(1, static_cast<char>(trail))));
      ASSERT_EQ(Hex(plat::Cp932ToUtf8(two)), Hex(want)) << Hex(two);
      ++checked;
    }
  }
  EXPECT_EQ(checked, 60 * 189);
}

// Apart: glibc's one-way mappings of look-alikes (¢ £ ¥ ¬ — ‖ ‾ − 〜), which
// the system refuses without best fit; and U+0080 and U+F8F0 to U+F8F3, which
// the system gives the single bytes 80, A0, FD, FE and FF.
TEST(CodePageTable, EveryCharacterEncodesAsTheSystemDoes) {
  const std::map<char32_t, std::pair<std::string, std::string>> apart = {  // ours, the system's
      {0xA2, {"\x81\x91", ""}},   {0xA3, {"\x81\x92", ""}},   {0xA5, {"\x5C", ""}},
      {0xAC, {"\x81\xCA", ""}},   {0x2014, {"\x81\x5C", ""}}, {0x2016, {"\x81\x61", ""}},
      {0x203E, {"\x7E", ""}},     {0x2212, {"\x81\x7C", ""}}, {0x301C, {"\x81\x60", ""}},
      {0x80, {"??", "\x80"}},     {0xF8F0, {"???", "\xA0"}},  {0xF8F1, {"???", "\xFD"}},
      {0xF8F2, {"???", "\xFE"}},  {0xF8F3, {"???", "\xFF"}},
  };
  int mapped = 0;
  for (char32_t c = 1; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string utf8 = Utf8(std::wstring(1, static_cast<wchar_t>(c)));
    const std::string system = SystemEncode(static_cast<wchar_t>(c));
    const auto known = apart.find(c);
    if (known != apart.end()) {
      EXPECT_EQ(Hex(system), Hex(known->second.second)) << "U+" << std::hex << static_cast<uint32_t>(c);
      EXPECT_EQ(Hex(plat::Utf8ToCp932(utf8)), Hex(known->second.first)) << "U+" << std::hex << static_cast<uint32_t>(c);
      continue;
    }
    // Unmappable: one "?" a byte of the UTF-8 input.
    ASSERT_EQ(Hex(plat::Utf8ToCp932(utf8)), Hex(system.empty() ? std::string(utf8.size(), '?') : system))
        << "U+" << std::hex << static_cast<uint32_t>(c);
    mapped += !system.empty();
  }
  EXPECT_GT(mapped, 7000);  // the system's table is there at all
}

}  // namespace
