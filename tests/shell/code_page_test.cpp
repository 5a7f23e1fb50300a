// The program's texts are CP932 byte strings whichever compiler built them: g++
// converts literals itself, clang builds escaped copies of the sources.
#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CodePage, NarrowLiteralsHoldCp932Bytes) {
  EXPECT_EQ(std::string("エラー発生"), std::string("\x83\x47\x83\x89\x81\x5B\x94\xAD\x90\xB6"));
  // A second byte 0x5C and ASCII digits right after a converted character stay what they are.
  EXPECT_EQ(std::string("ソ表A1"), std::string("\x83\x5C\x95\x5C" "A1"));
  EXPECT_EQ(std::string("ｶﾅ"), std::string("\xB6\xC5"));
  EXPECT_EQ(std::string("a\"ソ\\"), std::string("a\"\x83\x5C\\"));
  const char katakana[] = {'A', 'B'};
  EXPECT_EQ(sizeof katakana, 2u);
  EXPECT_EQ(1'000, 1000);  // a digit separator is no character literal
  // UTF-8 literals stay UTF-8 (for the APIs that take it).
  const std::u8string utf8 = u8"ソ";
  EXPECT_EQ(std::string(utf8.begin(), utf8.end()), std::string("\xE3\x82\xBD"));
}

}  // namespace
