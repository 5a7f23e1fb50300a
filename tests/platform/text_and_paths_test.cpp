/*
 * Exercises text conversion, wildcard matching and the Windows file calls together, since they
 * depend on each other: a path arrives as CP932 bytes with backslashes, is turned into a host
 * path, and each part is looked up on disk without regard to case. The file tests build a
 * temporary directory, turn its path into Windows form and go through the calls the program uses.
 * A double-byte character can hold a byte equal to a letter or a backslash, so many cases are
 * built around such bytes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "plat/paths.h"
#include "plat/text.h"
#include "support/test_game.h"
#include "win/crt.h"
#include "win/kernel.h"
#include "win/user.h"

TEST(Cp932, UpperCasingLeavesTheSecondByteOfDoubleByteCharactersAlone) {
  // ヂ is 83 61: its second byte is the letter 'a'.
  std::string text = "ab\x83\x61" "cd表z";
  // The length is in bytes, nine here. Upper-casing byte by byte would turn 83 61 into 83 41,
  // which is ア, so both bytes of a pair have to be stepped over together.
  win::CharUpperBuffA(text.data(), static_cast<win::DWORD>(text.size()));
  // The literal is split because a hex escape takes in every hex digit that follows, and C and D
  // are hex digits.
  EXPECT_EQ(text, "AB\x83\x61" "CD表Z");
}

TEST(Cp932, ConvertsAtTheEdgesAndKeepsBackslashAndTilde) {
  // ソ is 83 5C and 表 is 95 5C, so their second bytes equal a backslash. Only the 5C that stands
  // alone may become one.
  EXPECT_EQ(plat::Cp932ToUtf8("ソ表\\~"), std::string(reinterpret_cast<const char*>(u8"ソ表\\~")));
  EXPECT_EQ(plat::Utf8ToCp932(reinterpret_cast<const char*>(u8"第壱")), "第壱");
  EXPECT_EQ(plat::Cp932ToUtf32("aポ"), std::u32string(U"aポ"));
  EXPECT_EQ(plat::Cp932ToUtf8("ok\x81"), "ok?") << "a lone lead byte";
  // One character gives four question marks, as many as its UTF-8 form has bytes.
  EXPECT_EQ(plat::Utf8ToCp932("\xF0\x9F\x98\x80"), "????") << "no such character in CP932";
  // Lead bytes run from 81 to 9F and from E0 to FC. The checks take the two outer ends, a value in
  // the gap between the ranges, and a plain letter.
  EXPECT_TRUE(win::IsDBCSLeadByte(0x81));
  EXPECT_TRUE(win::IsDBCSLeadByte(0xFC));
  EXPECT_FALSE(win::IsDBCSLeadByte(0xA0));
  EXPECT_FALSE(win::IsDBCSLeadByte('a'));
}

// One case per length of sequence and per kind of bad input: a decoder that
// takes an overlong form, a surrogate or a cut sequence as a character, or
// drops a bad byte instead of standing U+FFFD in for it, fails here.
TEST(Utf, EachBadByteBecomesOneReplacementAndCodePointsRoundTrip) {
  struct Case {
    std::string utf8;
    std::u32string points;
  } const cases[] = {
      {"A\xC3\xA9\xE8\xA1\xA8\xF0\x9F\x98\x80", U"A\u00E9\u8868\U0001F600"},
      {"\xC0\xAF", U"\uFFFD\uFFFD"},          // overlong '/'
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // a surrogate's encoding
      {"x\xE8\xA1", U"x\uFFFD\uFFFD"},         // cut at the end
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::Utf8ToUtf32(c.utf8), c.points) << c.utf8;
  }
  EXPECT_EQ(plat::Utf32ToUtf8(U"A\u00E9\u8868\U0001F600"), "A\xC3\xA9\xE8\xA1\xA8\xF0\x9F\x98\x80");
  // The string is built from numbers because an escape in a literal may not name a surrogate or a
  // value past 10FFFF. EF BF BD is U+FFFD in UTF-8.
  EXPECT_EQ(plat::Utf32ToUtf8(std::u32string{U'a', char32_t{0xD800}, char32_t{0x110000}}), "a\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Wildcards, MatchWithoutRegardToCaseAndKeepDoubleByteCharactersWhole) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.bmp", "BLOCK.BMP", true}, {"*.bmp", "block.bmpx", false}, {"b?ock.*", "Block.bmp", true},
      {"*", "", true},              {"*.*", "noext", false},         {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},   {"?.wav", "表.wav", true},        {"表*", "表示.txt", true},
      {"*示.txt", "表示.txt", true}, {"*a", "\x83\x61", false},        {"??", "表", false},
  };
  for (const Case c : cases) EXPECT_EQ(plat::MatchWildcard(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(Paths, WindowsPathsFindFilesWhateverTheirCase) {
  testgame::TempDir dir;
  ASSERT_EQ(mkdir(dir.File("Bmp").c_str(), 0700), 0);
  testgame::WriteFile(dir.File("Bmp/Block.BMP"), "tile");
  // Both the folder and the file are spelled in another case than on disk, and the drive letter
  // has to be dropped on the way to the host path.
  const std::string windows = "C:" + plat::ToWindowsPath(dir.path()) + "\\bmp\\block.bmp";
  EXPECT_EQ(plat::ToHostPath(windows), dir.File("Bmp/Block.BMP"));
  std::FILE* f = win::fopen(windows.c_str(), "rt");
  ASSERT_NE(f, nullptr);
  char text[8] = {};
  EXPECT_EQ(std::fread(text, 1, 4, f), 4u);
  std::fclose(f);
  EXPECT_STREQ(text, "tile");
  // A file to be made keeps its new name in a directory found by case.
  EXPECT_EQ(plat::ToHostPath(plat::ToWindowsPath(dir.path()) + "\\BMP\\New.txt"), dir.File("Bmp/New.txt"));
}

TEST(Paths, NonAsciiNamesTravelAsCp932) {
  testgame::TempDir dir;
  const std::string utf8Name = reinterpret_cast<const char*>(u8"表示.txt");
  testgame::WriteFile(dir.File(utf8Name), "x");
  const std::string windows = plat::ToWindowsPath(dir.path()) + "\\表示.txt";
  EXPECT_EQ(plat::ToHostPath(windows), dir.File(utf8Name));
  win::WIN32_FIND_DATAA found;
  // The pattern's upper-case extension still finds the .txt file, and the name comes back in CP932
  // although the disk holds it in UTF-8.
  win::HANDLE h = win::FindFirstFileA((plat::ToWindowsPath(dir.path()) + "\\*.TXT").c_str(), &found);
  ASSERT_NE(h, win::INVALID_HANDLE_VALUE);
  EXPECT_STREQ(found.cFileName, "表示.txt");
  EXPECT_EQ(win::FindNextFileA(h, &found), win::FALSE);
  EXPECT_EQ(win::GetLastError(), win::ERROR_NO_MORE_FILES);
  EXPECT_EQ(win::FindClose(h), win::TRUE);
}

TEST(FileSearch, ListsMatchesInNameOrderAndReportsNone) {
  testgame::TempDir dir;
  // The files are made out of order, so the sorted list below cannot come from the order of
  // creation.
  for (const char* name : {"b.wav", "A.WAV", "c.bmp", "d.wav"}) testgame::WriteFile(dir.File(name), "1234");
  const std::string base = plat::ToWindowsPath(dir.path()) + "\\";
  win::WIN32_FIND_DATAA data;
  win::HANDLE h = win::FindFirstFileA((base + "*.wav").c_str(), &data);
  ASSERT_NE(h, win::INVALID_HANDLE_VALUE);
  std::vector<std::string> names{data.cFileName};
  while (win::FindNextFileA(h, &data)) names.emplace_back(data.cFileName);
  win::FindClose(h);
  EXPECT_EQ(names, (std::vector<std::string>{"A.WAV", "b.wav", "d.wav"}));
  EXPECT_EQ(data.nFileSizeLow, 4u);
  EXPECT_EQ(win::FindFirstFileA((base + "*.mid").c_str(), &data), win::INVALID_HANDLE_VALUE);
  EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);
  // A missing directory fails just as a search without matches does, with the invalid handle and
  // not with null.
  EXPECT_EQ(win::FindFirstFileA((base + "nodir\\*").c_str(), &data), win::INVALID_HANDLE_VALUE);
  EXPECT_EQ(win::FindClose(nullptr), win::FALSE);
}

TEST(ModuleFileName, IsTheRunningProgramAsAWindowsPathAndIsCutToTheBuffer) {
  char buffer[300];
  const win::DWORD n = win::GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(buffer[0], '\\');
  EXPECT_TRUE(std::string(buffer).ends_with("\\om_tests"));
  char tiny[5];
  // The result counts the bytes copied without the terminator: a buffer of five holds four bytes
  // of the path and a zero.
  EXPECT_EQ(win::GetModuleFileNameA(nullptr, tiny, sizeof tiny), 4u);
  EXPECT_EQ(tiny[4], '\0');
}
