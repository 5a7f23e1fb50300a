/*
 * Checks how text is split into lines, aligned and measured, without using a real font. LayoutText
 * gets FakeMeasure as its measuring function, so the expected widths follow from counting bytes
 * and do not depend on installed faces. Text is CP932, and many cases aim at double-byte
 * characters that must not be cut or misread. The lines come back as byte ranges into the layout's
 * own text, which Lines turns into strings to compare.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/text.h"
#include "platform/font/engine.h"

namespace {

using plat::font::LayoutText;
using plat::font::TextLayout;

// The line height handed to LayoutText; line positions and total heights are multiples of it.
constexpr int32_t kLine = 12;

// 6 px per single-byte character, 12 per double-byte one. A piece that cuts a
// double-byte character in two costs 1000, so such a cut shows in the widths.
int32_t FakeMeasure(std::string_view text) {
  int32_t width = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (plat::IsCp932LeadByte(static_cast<uint8_t>(text[i]))) {
      // A lead byte with nothing after it is the sign of a cut character. The case with a real
      // lone lead byte measures 3 * 6 + 1000 = 1018 and therefore gets a width of 2000.
      if (i + 1 == text.size()) return width + 1000;
      width += 12;
      // Steps over the trail byte, which may look like ASCII and would otherwise be counted as a
      // character.
      ++i;
    } else {
      width += 6;
    }
  }
  return width;
}

TextLayout Layout(std::string_view text, int32_t width, win::UINT format = win::DT_WORDBREAK | win::DT_NOPREFIX) {
  return LayoutText(text, win::RECT{0, 0, width, 200}, format, kLine, FakeMeasure);
}

std::vector<std::string> Lines(const TextLayout& layout) {
  std::vector<std::string> lines;
  // The offsets refer to layout.text, not to the caller's string, because removing prefix
  // characters shifts them.
  for (const auto& line : layout.lines) lines.push_back(layout.text.substr(line.begin, line.end - line.begin));
  return lines;
}

// One text, the width to break it at, and the lines expected from it.
struct BreakCase {
  const char* name;
  const char* text;
  int32_t width;
  std::vector<std::string> lines;
};

TEST(TextLayout, BreaksLinesAsDrawTextDoes) {
  // The widths are chosen at the limit: "hello world" is 11 * 6 = 66 and just fits in 66, while in
  // the 40-pixel case three double-byte characters take 36 and a fourth would need 48.
  const BreakCase cases[] = {
      {"fits exactly", "hello world foo", 66, {"hello world", "foo"}},
      {"spaces at a break are dropped", "aaa   bbb", 30, {"aaa", "bbb"}},
      {"leading spaces of a line are kept", "  ab cd", 100, {"  ab cd"}},
      {"trailing spaces are not drawn", "ab   ", 100, {"ab"}},
      {"between any double-byte characters", "第壱ポイント通過", 40, {"第壱ポ", "イント", "通過"}},
      {"between a word and a double-byte character", "atr第壱", 30, {"atr第", "壱"}},
      {"a long word stays whole", "a verylongword b", 30, {"a", "verylongword", "b"}},
      {"line ends of every kind", "ab\r\ncd\nef\rgh", 100, {"ab", "cd", "ef", "gh"}},
      {"empty lines count", "ab\r\n\r\ncd\n", 100, {"ab", "", "cd", ""}},
      {"line end inside Japanese", "第壱\r\n第弐", 100, {"第壱", "第弐"}},
      // Trail bytes 0x5C and 0x7C ("ソ" 83 5C, "表" 95 5C, "ポ" 83 7C) are not characters.
      {"trail bytes that look like ASCII", "ソ表ポソ表ポ", 30, {"ソ表", "ポソ", "表ポ"}},
      {"trail bytes inside words", "xソ\\ y", 100, {"xソ\\ y"}},
      {"a lone lead byte at the end", "ab \x83", 2000, {"ab \x83"}},
  };
  for (const auto& c : cases) {
    const TextLayout layout = Layout(c.text, c.width);
    EXPECT_EQ(Lines(layout), c.lines) << c.name;
    EXPECT_EQ(layout.height, kLine * static_cast<int32_t>(c.lines.size())) << c.name;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
      EXPECT_EQ(layout.lines[i].y, kLine * static_cast<int32_t>(i)) << c.name;
      const auto& line = layout.lines[i];
      // A line's width covers only the bytes it keeps, so spaces dropped at a break must not be
      // counted.
      EXPECT_EQ(line.width, FakeMeasure(std::string_view(layout.text).substr(line.begin, line.end - line.begin)))
          << c.name;
    }
  }
}

TEST(TextLayout, WithoutWordBreakOnlyLineEndsBreak) {
  EXPECT_EQ(Lines(Layout("hello world foo", 30, win::DT_NOPREFIX)), (std::vector<std::string>{"hello world foo"}));
  // A width of 30 would force breaks if DT_WORDBREAK were set; without it a line may run past the
  // rectangle.
  EXPECT_EQ(Lines(Layout("ab\ncd", 30, win::DT_NOPREFIX)), (std::vector<std::string>{"ab", "cd"}));
  // A single line keeps its line-end bytes as text.
  EXPECT_EQ(Lines(Layout("ab\ncd", 10, win::DT_SINGLELINE | win::DT_WORDBREAK | win::DT_NOPREFIX)),
            (std::vector<std::string>{"ab\ncd"}));
}

TEST(TextLayout, AlignsEachLineInsideTheRectangle) {
  const win::RECT rect{10, 20, 110, 200};
  const win::UINT base = win::DT_WORDBREAK | win::DT_NOPREFIX;
  const auto left = LayoutText("第壱ポ\nab", rect, base, kLine, FakeMeasure);
  const auto centre = LayoutText("第壱ポ\nab", rect, base | win::DT_CENTER, kLine, FakeMeasure);
  const auto right = LayoutText("第壱ポ\nab", rect, base | win::DT_RIGHT, kLine, FakeMeasure);
  ASSERT_EQ(left.lines.size(), 2u);
  EXPECT_EQ(left.lines[0].x, 10);
  EXPECT_EQ(left.lines[1].x, 10);
  EXPECT_EQ(centre.lines[0].x, 10 + (100 - 36) / 2);
  EXPECT_EQ(centre.lines[1].x, 10 + (100 - 12) / 2);
  EXPECT_EQ(right.lines[0].x, 110 - 36);
  EXPECT_EQ(right.lines[1].x, 110 - 12);
  EXPECT_EQ(right.lines[1].y, 20 + kLine);
}

TEST(TextLayout, CalcRectFitsTheRectangleToTheText) {
  // The rectangle is 66 wide but only 10 high, less than one line, so the height has to come from
  // the text.
  const win::RECT rect{10, 20, 76, 30};
  const win::UINT calc = win::DT_WORDBREAK | win::DT_NOPREFIX | win::DT_CALCRECT;
  // Two lines of at most 66 px: the width is the widest line, the height grows.
  auto layout = LayoutText("hello world foo", rect, calc, kLine, FakeMeasure);
  EXPECT_EQ(layout.bounds, (win::RECT{10, 20, 76, 44}));
  EXPECT_EQ(layout.height, 24);
  // Short text shrinks the width; a word wider than the rectangle widens it.
  layout = LayoutText("ab", rect, calc, kLine, FakeMeasure);
  // Two letters take 12 pixels, so the right edge moves in from 76 to 22 while the top-left corner
  // stays.
  EXPECT_EQ(layout.bounds, (win::RECT{10, 20, 22, 32}));
  layout = LayoutText("a verylongword", rect, calc, kLine, FakeMeasure);
  // The unbroken word takes 12 * 6 = 72 pixels, 6 more than the rectangle offers.
  EXPECT_EQ(layout.bounds, (win::RECT{10, 20, 10 + 72, 20 + 2 * kLine}));
  // Nothing to lay out.
  layout = LayoutText("", rect, calc, kLine, FakeMeasure);
  EXPECT_TRUE(layout.lines.empty());
  EXPECT_EQ(layout.height, 0);
  // Without lines the rectangle collapses onto its top-left corner.
  EXPECT_EQ(layout.bounds, (win::RECT{10, 20, 10, 20}));
}

TEST(TextLayout, PrefixCharactersUnlessNoPrefix) {
  // A doubled & leaves one, a single & disappears, and the bytes of the characters around it stay
  // whole.
  EXPECT_EQ(Layout("&File && ソ&表", 200, win::DT_WORDBREAK).text, "File & ソ表");
  EXPECT_EQ(Layout("&File && ソ&表", 200, win::DT_WORDBREAK | win::DT_NOPREFIX).text, "&File && ソ&表");
  // A & with nothing after it is dropped as well.
  EXPECT_EQ(Layout("end&", 200, win::DT_WORDBREAK).text, "end");
}

}  // namespace
