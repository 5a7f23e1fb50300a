// The code page's own tables against the system's iconv "CP932" (glibc), which
// the desktop converted with before: every code and every character of the
// Basic Multilingual Plane converts the same way, "?" where iconv refuses.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "plat/text.h"

namespace {

// iconv's conversion of one whole unit; empty when it refuses it.
std::string Iconv(const char* to, const char* from, const std::string& in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return "(no iconv)";
  char out[16];
  char* o = out;
  size_t oLeft = sizeof out;
  char* i = const_cast<char*>(in.data());
  size_t iLeft = in.size();
  const size_t r = iconv(cd, &i, &iLeft, &o, &oLeft);
  iconv_close(cd);
  return r == static_cast<size_t>(-1) || iLeft ? std::string() : std::string(out, o);
}

std::string Hex(const std::string& s) {
  std::string h;
  for (unsigned char c : s) h += "0123456789abcdef"[c >> 4], h += "0123456789abcdef"[c & 15];
  return h;
}

TEST(CodePageTable, EveryCodeDecodesAsIconvDoes) {
  int checked = 0;
  for (int lead = 1; lead < 256; ++lead) {
    const std::string one(1, static_cast<char>(lead));
    if (!plat::IsCp932LeadByte(static_cast<uint8_t>(lead))) {
      const std::string want = Iconv("UTF-8", "CP932", one);
      ASSERT_EQ(plat::Cp932ToUtf8(one), want.empty() ? "?" : want) << Hex(one);
      continue;
    }
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const std::string two = one + static_cast<char>(trail);
      std::string want = Iconv("UTF-8", "CP932", two);
      // Refused: the lead byte costs one "?", the trail byte is read on its own.
      if (want.empty()) want = "?" + plat::Cp932ToUtf8(std::string(1, static_cast<char>(trail)));
      ASSERT_EQ(plat::Cp932ToUtf8(two), want) << Hex(two);
      ++checked;
    }
  }
  EXPECT_EQ(checked, 60 * 189);
}

TEST(CodePageTable, EveryCharacterEncodesAsIconvDoes) {
  int mapped = 0;
  for (char32_t c = 1; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::u32string one(1, c);
    std::string utf8;
    if (c < 0x80) utf8 = std::string(1, static_cast<char>(c));
    else if (c < 0x800) utf8 = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    else utf8 = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                 static_cast<char>(0x80 | (c & 0x3F))};
    const std::string want = Iconv("CP932", "UTF-8", utf8);
    // Unmappable: one "?" a byte of the UTF-8 input.
    ASSERT_EQ(Hex(plat::Utf8ToCp932(utf8)), Hex(want.empty() ? std::string(utf8.size(), '?') : want))
        << "U+" << std::hex << static_cast<uint32_t>(c);
    mapped += !want.empty();
  }
  EXPECT_GT(mapped, 7000);  // the table is there at all
}

TEST(CodePageTable, BrokenInputCostsOneByteEach) {
  struct Case {
    const char* in;
    const char* cp932;
  } const cases[] = {
      {"\xC3", "?"},                  // a sequence cut short
      {"\xC0\xAF", "??"},             // an overlong slash
      {"\xED\xA0\x80", "???"},        // a surrogate
      {"a\x80z", "a?z"},              // a lone continuation byte
      {"\xF4\x90\x80\x80", "????"},   // beyond U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(plat::Utf8ToCp932(c.in), c.cp932) << Hex(c.in);
  EXPECT_EQ(plat::Cp932ToUtf8("\x81\x39"), "?9") << "a trail byte out of range is a character of its own";
  EXPECT_EQ(plat::Cp932ToUtf32("\xEF\x40"), U"?@") << "a lead byte whose row has no characters";
}

}  // namespace
