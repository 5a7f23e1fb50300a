// Text boxes: the recorded layout, decorations, the smoothed 2:1 shrink, the
// reveal, and a capture of both variants checked against the glyph masks.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "display/display_fixture.h"
#include "font/engine.h"
#include "om/om.h"
#include "plat/text.h"
#include "support/dirs.h"
#include "text/text_box.h"
#include "win/gdi_text.h"

namespace {

using win::RECT;

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
std::string Show(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

constexpr win::COLORREF Ink = 0x00306090;     // mid-range, distinct channels
constexpr win::COLORREF Shadow = 0x00A05828;  // the shadow colour, also distinct

class TextBox : public displaytest::DisplayTest {
 protected:
  static win::IDirectDrawSurface* Surface(int32_t object) { return DrawObjectTable[object].surface; }

  // The 16 px standard Gothic in the back buffer, colours set, transparent.
  static void Select16() {
    omDraw::SelectFont(1, 16, 0, 0, 0, 0);
    omDraw::SetTextColors(Ink, Shadow, 1);
  }
  static win::SIZE Extent(const char* text) {
    win::SIZE s{};
    win::GetTextExtentPoint32A(TextContext.dc, text, static_cast<int32_t>(std::strlen(text)), &s);
    return s;
  }
  // A plain box in the 16 px Gothic; the font released again.
  static void PlainBox(int32_t x, int32_t y, int32_t r, int32_t b, const char* text, TextBoxFlags flags = 0) {
    Select16();
    omDraw::DrawTextBox(x, y, r, b, text, flags);
    omDraw::ReleaseFont();
  }
  static void SmoothBox(int32_t x, int32_t y, int32_t r, int32_t b, const char* text, TextBoxFlags flags = 0,
                        int32_t size = 8) {
    omDraw::SelectSmoothFont(1, size);
    omDraw::SetTextColors(Ink, Shadow, 1);
    omDraw::DrawSmoothTextBox(x, y, r, b, text, flags);
    omDraw::ReleaseSmoothFont();
  }
  static std::vector<RECT> Recorded() {
    return std::vector<RECT>(GlyphRectTable + 1, GlyphRectTable + std::max(GlyphRectCount, 1));
  }
  // Pixels of a surface in a rectangle, row by row.
  static std::vector<uint32_t> Area(win::IDirectDrawSurface* s, int32_t l, int32_t t, int32_t w, int32_t h) {
    std::vector<uint32_t> out;
    win::DDSURFACEDESC d;
    if (s->Lock(nullptr, &d, win::DDLOCK_WAIT, nullptr) != win::DD_OK) return out;
    const int32_t bytes = static_cast<int32_t>(d.ddpfPixelFormat.dwRGBBitCount / 8);
    for (int32_t y = t; y < t + h; ++y)
      for (int32_t x = l; x < l + w; ++x) {
        uint32_t v = 0;
        std::memcpy(&v, static_cast<const uint8_t*>(d.lpSurface) + y * d.lPitch + x * bytes, bytes);
        out.push_back(v);
      }
    s->Unlock(d.lpSurface);
    return out;
  }
  static int32_t CountNonZero(win::IDirectDrawSurface* s, int32_t l, int32_t t, int32_t r, int32_t b) {
    int32_t n = 0;
    for (uint32_t v : Area(s, l, t, r - l, b - t)) n += v != 0;
    return n;
  }
};

// ---------------------------------------------------------------- layout

TEST_F(TextBox, PlainLayoutRecordsEachCharacterWrapsHangsAndStops) {
  Select16();
  ASSERT_EQ(Extent("あ").cx, 16);
  ASSERT_EQ(Extent("あ").cy, 16);
  ASSERT_EQ(Extent("A").cx, 8);
  omDraw::ReleaseFont();
  struct Case {
    const char* what;
    int32_t right, bottom;
    const char* text;
    TextBoxFlags flags;
    std::vector<RECT> rects;
    RECT box;
  };
  // Box origin (10, 20); characters 16 × 16 (Latin 8 wide).
  const Case cases[] = {
      {"empty", 300, 200, "", 0, {}, {10, 20, 10, 20}},
      {"newline", 300, 200, "あいう\nえ", 0,
       {{10, 20, 26, 36}, {26, 20, 42, 36}, {42, 20, 58, 36}, {10, 36, 26, 52}}, {10, 20, 74, 52}},
      {"exact fit stays", 58, 200, "あいうえ", 0,
       {{10, 20, 26, 36}, {26, 20, 42, 36}, {42, 20, 58, 36}, {10, 36, 26, 52}}, {10, 20, 74, 52}},
      {"one pixel short wraps", 57, 200, "あいう", 0,
       {{10, 20, 26, 36}, {26, 20, 42, 36}, {10, 36, 26, 52}}, {10, 20, 58, 52}},
      {"。 hangs, the next line starts after it", 58, 200, "あいう。え", 0,
       {{10, 20, 26, 36}, {26, 20, 42, 36}, {42, 20, 58, 36}, {10, 36, 26, 52}}, {10, 20, 74, 52}},
      {"mixed widths", 42, 200, "AB漢C", 0, {{10, 20, 18, 36}, {18, 20, 26, 36}, {26, 20, 42, 36}, {10, 36, 18, 52}},
       {10, 20, 58, 52}},
      {"bottom stops the second line", 58, 52, "あいうえおか", 0,
       {{10, 20, 26, 36}, {26, 20, 42, 36}, {42, 20, 58, 36}}, {10, 20, 74, 36}},
      {"one more pixel lets it in", 58, 53, "あいうえおかき", 0,
       {{10, 20, 26, 36}, {26, 20, 42, 36}, {42, 20, 58, 36}, {10, 36, 26, 52}, {26, 36, 42, 52}, {42, 36, 58, 52}},
       {10, 20, 74, 52}},
      {"the first line is always laid out", 58, 0, "あいうえ", 0,
       {{10, 20, 26, 36}, {26, 20, 42, 36}, {42, 20, 58, 36}}, {10, 20, 74, 36}},
      {"spacing adds to the line height", 300, 200, "あ\nい", 5, {{10, 20, 26, 36}, {10, 41, 26, 57}},
       {10, 20, 42, 57}},
      {"a taller character raises the line height", 300, 200, "あ\nい\nう", 0x100,
       {{10, 20, 27, 37}, {10, 37, 27, 54}, {10, 54, 27, 71}}, {10, 20, 44, 71}},
      {"a character wider than the box never shows", 20, 400, "あい", 0, {}, {10, 20, 10, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlainBox(10, 20, c.right, c.bottom, c.text, c.flags);
    const std::vector<RECT> got = Recorded();
    ASSERT_EQ(got.size(), c.rects.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(SameRect(got[i], c.rects[i])) << i << ": " << Show(got[i]);
    EXPECT_TRUE(SameRect(GlyphRectTable[0], c.box)) << Show(GlyphRectTable[0]);
  }
}

TEST_F(TextBox, OnlyTheLineStartExclusionsHang) {
  struct Case {
    const char* character;
    bool hangs;
  };
  std::vector<Case> cases;
  for (const char* e : LineStartExclusions) cases.push_back({e, true});
  // Same lead byte as "、" / "。"; opening bracket; a Latin letter and a digit.
  for (const char* other : {"＋", "「", "A", "1", "ア"}) cases.push_back({other, false});
  for (const Case& c : cases) {
    SCOPED_TRACE(plat::Cp932ToUtf8(c.character));
    const std::string text = std::string("あいう") + c.character + "え";
    omDraw::ClearObject(2);
    PlainBox(10, 20, 58, 200, text.c_str());
    const std::vector<RECT> got = Recorded();
    if (c.hangs) {
      ASSERT_EQ(got.size(), 4u);
      EXPECT_EQ(got[3].left, 10) << "え starts the second line";
      EXPECT_EQ(got[3].top, 36);
    } else {
      ASSERT_EQ(got.size(), 5u);
      EXPECT_EQ(got[3].left, 10) << "the character moves to the second line";
      EXPECT_EQ(got[3].top, 36);
    }
  }
  // The hanging "。" is drawn past the right edge on the first line.
  omDraw::ClearObject(2);
  PlainBox(10, 20, 58, 200, "あいう。え");
  EXPECT_GT(CountNonZero(Surface(2), 58, 20, 74, 36), 0);
}

// The characters that hang at the right edge instead of starting a line,
// written out as their CP932 bytes (not taken from the framework's table), and
// their neighbours that do not: each put exactly where it crosses the edge,
// in the plain and the smoothed box.
TEST_F(TextBox, EachLineStartExclusionHangsInBothBoxesAndItsNeighboursDoNot) {
  struct Case {
    const char* bytes;
    bool hangs;
  };
  const Case cases[] = {
      {"\x81\x41", true},  {"\x81\x42", true},  {"\x81\x43", true},  {"\x81\x44", true},  {"\x81\x45", true},
      {"\x81\x63", true},  {"\x81\x64", true},  {"\x81\x68", true},  {"\x81\x66", true},  {"\x81\x69", true},
      {"\x81\x76", true},  {",", true},         {".", true},         {"\x81\x40", true},  {" ", true},
      // Full-width plus, the opening bracket, the opening quotes, the closing
      // parenthesis, katakana a, a Latin letter and a digit.
      {"\x81\x7b", false}, {"\x81\x75", false}, {"\x81\x67", false}, {"\x81\x65", false}, {"\x81\x6a", false},
      {"\x83\x41", false}, {"A", false},        {"1", false},
  };
  size_t hanging = 0;
  for (const Case& c : cases) hanging += c.hangs;
  ASSERT_EQ(hanging, 15u);
  for (const Case& c : cases) {
    SCOPED_TRACE(plat::Cp932ToUtf8(c.bytes));
    // Plain: あいう fill the box to 58 exactly; the character crosses it.
    PlainBox(10, 20, 58, 200, (std::string("あいう") + c.bytes + "え").c_str());
    std::vector<RECT> got = Recorded();
    ASSERT_EQ(got.size(), c.hangs ? 4u : 5u);
    EXPECT_EQ(got[3].left, 10);
    EXPECT_EQ(got[3].top, 36);
    // Smoothed: the edge is where あい and the character end.
    omDraw::SelectSmoothFont(1, 8);
    const int32_t advance = (Extent(c.bytes).cx + 1) / 2 * 2;
    omDraw::ReleaseSmoothFont();
    SmoothBox(10, 20, 10 + (32 + advance) / 2, 200, (std::string("あい") + c.bytes + "う").c_str());
    got = Recorded();
    ASSERT_EQ(got.size(), c.hangs ? 3u : 4u);
    EXPECT_EQ(got[2].left, 10);
    EXPECT_EQ(got[2].top, 28);
  }
}

TEST_F(TextBox, DoubleByteCharactersAndALeadByteAtTheEnd) {
  // The second byte of "ソ" (0x5C) and of "表" is no character of its own.
  PlainBox(10, 20, 300, 200, "ソ表A");
  ASSERT_EQ(GlyphRectCount, 4);
  EXPECT_EQ(GlyphRectTable[3].left, 42);
  // A lead byte with its terminating zero after it: one single-byte character, nothing read beyond.
  const char text[] = "\x82\0\x82\xA0";
  PlainBox(10, 20, 300, 200, text);
  EXPECT_EQ(GlyphRectCount, 2);
}

TEST_F(TextBox, AFullGlyphTableEndsTheBox) {
  omDraw::SelectFont(1, 8, 0, 0, 0, 0);
  omDraw::SetTextColors(Ink, Shadow, 1);
  ASSERT_EQ(Extent("l").cx, 4);
  const std::string text(GlyphRectTableSize + 400, 'l');
  omDraw::ClearObject(2);
  omDraw::DrawTextBox(0, 0, 640, 480, text.c_str(), 0);
  omDraw::ReleaseFont();
  EXPECT_EQ(GlyphRectCount, GlyphRectTableSize);
  const RECT last = GlyphRectTable[GlyphRectTableSize - 1];
  EXPECT_EQ(last.left, (GlyphRectTableSize - 2) % 160 * 4);
  EXPECT_GT(CountNonZero(Surface(2), last.left, last.top, last.right, last.bottom), 0) << "the last entry is drawn";
  EXPECT_EQ(CountNonZero(Surface(2), last.right, last.top, 640, last.bottom), 0) << "nothing after it";
  EXPECT_EQ(CountNonZero(Surface(2), 0, last.bottom, 640, 480), 0);
}

TEST_F(TextBox, SmoothLayoutRecordsScreenRectanglesAndWrapsAtTheEdge) {
  omDraw::SelectSmoothFont(1, 8);
  ASSERT_EQ(Extent("あ").cx, 16);
  ASSERT_EQ(Extent("A").cx, 8);
  omDraw::ReleaseSmoothFont();
  struct Case {
    const char* what;
    int32_t right, bottom;
    const char* text;
    TextBoxFlags flags;
    std::vector<RECT> rects;
    RECT box;
  };
  // Origin (10, 20); characters 8 × 8 on the screen.
  const Case cases[] = {
      {"empty", 300, 200, "", 0, {}, {10, 20, 10, 20}},
      {"newline", 300, 200, "あいう\nえ", 0, {{10, 20, 18, 28}, {18, 20, 26, 28}, {26, 20, 34, 28}, {10, 28, 18, 36}},
       {10, 20, 34, 36}},
      {"reaching the edge wraps", 34, 200, "あいう", 0, {{10, 20, 18, 28}, {18, 20, 26, 28}, {10, 28, 18, 36}},
       {10, 20, 26, 36}},
      {"。 hangs", 34, 200, "あい。う", 0, {{10, 20, 18, 28}, {18, 20, 26, 28}, {10, 28, 18, 36}}, {10, 20, 34, 36}},
      {"bottom stops", 34, 28, "あいうえ", 0, {{10, 20, 18, 28}, {18, 20, 26, 28}}, {10, 20, 26, 28}},
      {"shadow and thickening widen the advance", 300, 200, "あい", 0x700, {{10, 20, 19, 29}, {19, 20, 28, 29}},
       {10, 20, 29, 29}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SmoothBox(10, 20, c.right, c.bottom, c.text, c.flags);
    const std::vector<RECT> got = Recorded();
    ASSERT_EQ(got.size(), c.rects.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(SameRect(got[i], c.rects[i])) << i << ": " << Show(got[i]);
    EXPECT_TRUE(SameRect(GlyphRectTable[0], c.box)) << Show(GlyphRectTable[0]);
  }
}

TEST_F(TextBox, SmoothFontDescriptionAndItsHeldContext) {
  struct Case {
    int32_t face;
    const char* expectedFace;
  };
  const Case cases[] = {{0, "標準明朝"}, {5, "標準明朝"}, {1, "標準ゴシック"}};
  for (const Case& c : cases) {
    omDraw::SelectFont(7, 30, 10, 1, 1, 1);  // keeps the face; weight, angle, italic, underline to be rewritten
    omDraw::ReleaseFont();
    omDraw::SelectSmoothFont(c.face, 11);
    EXPECT_STREQ(FontDescriptor->lfFaceName, c.expectedFace);
    EXPECT_EQ(FontDescriptor->lfHeight, 22);
    EXPECT_EQ(CurrentFontHeight, 22);
    EXPECT_EQ(FontDescriptor->lfWeight, 400);
    EXPECT_EQ(FontDescriptor->lfEscapement, 0);
    EXPECT_EQ(FontDescriptor->lfItalic, 0);
    EXPECT_EQ(FontDescriptor->lfUnderline, 0);
    EXPECT_EQ(FontDescriptor->lfCharSet, 128);
    omDraw::DrawSmoothTextBox(0, 0, 100, 100, "字", 0);
    // The Font-buffer object's context is held on return, the back buffer is free.
    EXPECT_NE(TextContext.dc, nullptr);
    EXPECT_NE(omDraw::ClearObject(3), 0);
    EXPECT_EQ(omDraw::ClearScreen(), 0);
    omDraw::ReleaseSmoothFont();
    EXPECT_EQ(TextContext.dc, nullptr);
    EXPECT_EQ(omDraw::ClearObject(3), 0);
  }
  omDraw::SelectSmoothFontByName("No Such Face", 6);
  EXPECT_EQ(FontDescriptor->lfCharSet, 128);
  EXPECT_STREQ(FontDescriptor->lfFaceName, "No Such Face");
  omDraw::ReleaseSmoothFont();
}

TEST_F(TextBox, SmoothRunsAreCutAtTheBottom) {
  // Line height 16 double-size pixels at y = 20 with the bottom at 24: only the top 8 source rows are shrunk.
  SmoothBox(10, 20, 300, 24, "■■", 0, 8);
  EXPECT_EQ(GlyphRectTable[0].bottom, 24);
  EXPECT_GT(CountNonZero(Surface(2), 10, 20, 26, 24), 10);
  EXPECT_EQ(CountNonZero(Surface(2), 0, 24, 640, 480), 0);
  SmoothBox(10, 20, 300, 200, "■■", 0, 8);
  EXPECT_GT(CountNonZero(Surface(2), 10, 24, 26, 28), 10);
}

// A character wider than the smoothed box is pushed on to every further line
// until the bottom ends the layout; each push flushes an empty run, which
// grows entry 0's bottom (cut at the box's bottom like any run).
TEST_F(TextBox, ASmoothCharacterWiderThanTheBoxIsPushedToTheBottom) {
  struct Case {
    const char* what;
    int32_t bottom;
    const char* text;
    TextBoxFlags flags;
    RECT box;
    int32_t recorded;
  };
  // Origin (10, 20), right edge 16: A (4 wide) fits, あ (8 wide) never does.
  const Case cases[] = {
      {"after a letter, line height 8", 100, "AあB", 0, {10, 20, 14, 100}, 1},
      {"the last line cut at the bottom", 97, "AあB", 0, {10, 20, 14, 97}, 1},
      {"at the first line start", 61, "あ", 0, {10, 20, 10, 61}, 0},
      {"spacing 3: lines 9 apart from 29", 95, "AあB", 3, {10, 20, 14, 95}, 1},
      {"a bottom above the origin", 20, "あ", 0, {10, 20, 10, 20}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SmoothBox(10, 20, 16, c.bottom, c.text, c.flags);
    EXPECT_TRUE(SameRect(GlyphRectTable[0], c.box)) << Show(GlyphRectTable[0]);
    EXPECT_EQ(GlyphRectCount, c.recorded + 1);
  }
  // A line height of 0 (a font without height) cannot reach the bottom: the layout ends.
  omDraw::SelectSmoothFont(1, 0);
  omDraw::DrawSmoothTextBox(10, 20, 11, 1000000000, "あ", 0);
  omDraw::ReleaseSmoothFont();
  EXPECT_LE(GlyphRectTable[0].bottom, 1000000000);
}

// The run shrink clips against a ClipRect inside the screen: the Font object
// holds the unclipped box's pixels inside it (the source corner moving two
// double-size pixels per screen pixel) and nothing outside it.
TEST_F(TextBox, TheSmoothShrinkIsCutByAClipRectInsideTheScreen) {
  const char* text = "あいう\nえお";
  omDraw::ClearScreen();
  omDraw::ClearObject(2);
  omDraw::SelectSmoothFont(1, 8);
  omDraw::SetTextColors(Ink, Shadow, 1);
  omDraw::PrepareSmoothTextBox(10, 20, 300, 200, text, 0);
  omDraw::ReleaseSmoothFont();
  const std::vector<uint32_t> whole = Area(Surface(2), 0, 0, 60, 50);
  ASSERT_GT(CountNonZero(Surface(2), 0, 0, 60, 50), 40);
  struct Clip {
    int32_t l, t, r, b;
  };
  for (const Clip k : {Clip{15, 23, 29, 33}, Clip{13, 21, 640, 480}, Clip{0, 0, 23, 31}}) {
    SCOPED_TRACE(testing::Message() << k.l << "," << k.t << "," << k.r << "," << k.b);
    omDraw::ClearObject(2);
    omDraw::SetClipRect(k.l, k.t, k.r, k.b);
    omDraw::SelectSmoothFont(1, 8);
    omDraw::SetTextColors(Ink, Shadow, 1);
    omDraw::PrepareSmoothTextBox(10, 20, 300, 200, text, 0);
    omDraw::ReleaseSmoothFont();
    omDraw::SetClipRect(0, 0, 640, 480);
    const std::vector<uint32_t> got = Area(Surface(2), 0, 0, 60, 50);
    for (int32_t y = 0; y < 50; ++y)
      for (int32_t x = 0; x < 60; ++x) {
        const bool inside = x >= k.l && x < k.r && y >= k.t && y < k.b;
        const size_t at = static_cast<size_t>(y) * 60 + x;
        // The clipped run's first column and row leave out the neighbours
        // beyond them, as any run's first column and row do.
        if (inside && ((x == k.l && k.l > 10) || (y == k.t && k.t > 20))) continue;
        ASSERT_EQ(got[at], inside ? whole[at] : 0u) << x << "," << y;
      }
  }
}

TEST_F(TextBox, HugeSmoothGlyphsAndWideBoxesEndInsteadOfLooping) {
  // A glyph wider than the whole Font-buffer object never fits: the box ends at once.
  SmoothBox(0, 0, 640, 480, "あ", 0, 400);
  EXPECT_EQ(GlyphRectCount, 1);
  // Runs wider than the Font-buffer object are shrunk before they would overflow it.
  std::string text;
  for (int i = 0; i < 60; ++i) text += "あ";
  SmoothBox(0, 0, 640, 480, text.c_str(), 0, 8);
  ASSERT_EQ(GlyphRectCount, 61);
  EXPECT_EQ(GlyphRectTable[60].left, 59 * 8) << "one line, in several runs";
  EXPECT_EQ(GlyphRectTable[60].top, 0);
  EXPECT_GT(CountNonZero(Surface(2), 300, 0, 480, 8), 100) << "the runs after the first one are shown too";
}

// ---------------------------------------------------------------- decorations and colours

TEST_F(TextBox, DecorationsAreDrawnInOrderAtTheirOffsets) {
  struct Case {
    TextBoxFlags flags;
    int32_t plainShadow[2], smoothShadow[2];
    std::vector<std::pair<int32_t, int32_t>> copies;  // ink offsets
    int32_t plainExtra[2];                            // extra width, height
  };
  const Case cases[] = {
      {0x000, {0, 0}, {0, 0}, {{0, 0}}, {0, 0}},
      {0x100, {1, 1}, {2, 2}, {{0, 0}}, {1, 1}},
      {0x200, {0, 0}, {0, 0}, {{0, 0}, {1, 0}}, {1, 0}},
      {0x400, {0, 0}, {0, 0}, {{0, 0}, {0, 1}}, {0, 1}},
      {0x300, {2, 1}, {3, 2}, {{0, 0}, {1, 0}}, {2, 1}},
      {0x500, {1, 2}, {2, 3}, {{0, 0}, {0, 1}}, {1, 2}},
      {0x600, {0, 0}, {0, 0}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {1, 1}},
      {0x700, {2, 2}, {3, 3}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {2, 2}},
  };
  const int32_t X = 10, Y = 10, W = 24, H = 24;
  for (const bool smooth : {false, true}) {
    // The glyph alone, as the reference; in the smoothed box the last run stays in the Font-buffer object.
    const int32_t object = smooth ? 3 : 2, ox = smooth ? 0 : X, oy = smooth ? 0 : Y;
    const auto draw = [&](TextBoxFlags flags) {
      if (smooth) SmoothBox(X, Y, 300, 200, "永", flags);
      else PlainBox(X, Y, 300, 200, "永", flags);
      return Area(Surface(object), ox, oy, W + 4, H + 4);
    };
    const std::vector<uint32_t> reference = draw(0);
    const uint32_t ink = SurfaceColorValue(Surface(object), Ink), shadow = SurfaceColorValue(Surface(object), Shadow);
    int32_t inked = 0;
    for (uint32_t v : reference) {
      ASSERT_TRUE(v == 0 || v == ink);
      inked += v == ink;
    }
    ASSERT_GT(inked, 20);
    const RECT plainCell = GlyphRectTable[1];
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (smooth ? "smoothed " : "plain ") << std::hex << c.flags);
      std::vector<uint32_t> expected(reference.size(), 0);
      const auto paint = [&](int32_t dx, int32_t dy, uint32_t value) {
        for (int32_t y = 0; y < H + 4; ++y)
          for (int32_t x = 0; x < W + 4; ++x) {
            if (reference[y * (W + 4) + x] == 0) continue;
            const int32_t tx = x + dx, ty = y + dy;
            if (tx < W + 4 && ty < H + 4) expected[ty * (W + 4) + tx] = value;
          }
      };
      if (c.flags & 0x100)
        paint(smooth ? c.smoothShadow[0] : c.plainShadow[0], smooth ? c.smoothShadow[1] : c.plainShadow[1], shadow);
      for (const auto& [dx, dy] : c.copies) paint(dx, dy, ink);
      EXPECT_EQ(draw(c.flags), expected);
      if (!smooth) {
        EXPECT_EQ(GlyphRectTable[1].right - GlyphRectTable[1].left, plainCell.right - plainCell.left + c.plainExtra[0]);
        EXPECT_EQ(GlyphRectTable[1].bottom - GlyphRectTable[1].top, plainCell.bottom - plainCell.top + c.plainExtra[1]);
      }
    }
  }
}

TEST_F(TextBox, SmoothAdvanceRoundsUpToEvenBeforeTheDecorations) {
  // An 11 px extent becomes 12, then +2 for the shadow, +1 for each thickening; halved on the screen.
  omDraw::SelectSmoothFontByName("IPAPGothic", 9);
  const win::SIZE e = Extent("A");
  omDraw::ReleaseSmoothFont();
  ASSERT_EQ(e.cx % 2, 1) << "needs an odd extent to tell the rounding";
  const int32_t even = e.cx + 1;
  for (const auto& [flags, extra] :
       std::vector<std::pair<TextBoxFlags, int32_t>>{{0, 0}, {0x100, 2}, {0x300, 3}, {0x200, 1}}) {
    omDraw::SelectSmoothFontByName("IPAPGothic", 9);
    omDraw::SetTextColors(Ink, Shadow, 1);
    omDraw::DrawSmoothTextBox(0, 0, 600, 400, "AA", flags);
    omDraw::ReleaseSmoothFont();
    ASSERT_EQ(GlyphRectCount, 3);
    EXPECT_EQ(GlyphRectTable[2].left, (even + extra) >> 1) << flags;
  }
}

TEST_F(TextBox, NearBlackColoursAreLifted) {
  struct Case {
    win::COLORREF given, kept;
  };
  const Case cases[] = {{0x000F0F0F, 0x00101010}, {0x00000000, 0x00101010}, {0x00100000, 0x00100000},
                        {0x00000F10, 0x00000F10}, {0x00100F0F, 0x00100F0F}, {0x00406080, 0x00406080}};
  for (const Case& c : cases) {
    for (const bool smooth : {false, true}) {
      if (smooth) omDraw::SelectSmoothFont(1, 8);
      else omDraw::SelectFont(1, 16, 0, 0, 0, 0);
      omDraw::SetTextColors(c.given, c.given, 1);
      if (smooth) omDraw::DrawSmoothTextBox(0, 0, 100, 100, "あ", 0);
      else omDraw::DrawTextBox(0, 0, 100, 100, "あ", 0);
      if (smooth) omDraw::ReleaseSmoothFont();
      else omDraw::ReleaseFont();
      EXPECT_EQ(TextContext.TextColour, c.kept) << std::hex << c.given;
      EXPECT_EQ(TextContext.TextBackColour, c.kept) << std::hex << c.given;
    }
  }
  // Black text stays visible: its pixels are not the transparent value.
  omDraw::FillRectWhite(0, 0, 640, 480);
  omDraw::SelectFont(1, 16, 0, 0, 0, 0);
  omDraw::SetTextColors(0, 0, 1);
  omDraw::DrawTextBox(0, 0, 100, 100, "黒", 0);
  omDraw::ReleaseFont();
  const uint32_t lifted = SurfaceColorValue(ScreenState.BackBuffer, 0x00101010);
  int32_t n = 0;
  for (uint32_t v : Area(ScreenState.BackBuffer, 0, 0, 16, 16)) n += v == lifted;
  EXPECT_GT(n, 20);
}

// ---------------------------------------------------------------- showing the box

TEST_F(TextBox, DrawShowsPrepareDoesNotAndTheCallersFontIsBack) {
  omDraw::ClearScreen();
  Select16();
  omDraw::PrepareTextBox(10, 20, 300, 200, "準備", 0);
  EXPECT_EQ(TextBoxDrawNow, 1) << "a prepared box affects one box only";
  EXPECT_NE(TextContext.dc, nullptr);
  omDraw::ReleaseFont();
  EXPECT_EQ(CountNonZero(ScreenState.BackBuffer, 0, 0, 640, 480), 0);
  EXPECT_GT(CountNonZero(Surface(2), 10, 20, 42, 36), 0);

  Select16();
  omDraw::DrawTextBox(10, 20, 300, 200, "表示", 0);
  // The caller's font is selected into a context of the back buffer again, which holds it.
  EXPECT_NE(TextContext.dc, nullptr);
  EXPECT_NE(omDraw::ClearScreen(), 0);
  omDraw::ReleaseFont();
  EXPECT_GT(CountNonZero(ScreenState.BackBuffer, 10, 20, 42, 36), 0);
  EXPECT_EQ(
      CountNonZero(ScreenState.BackBuffer, 42, 0, 640, 480) + CountNonZero(ScreenState.BackBuffer, 0, 36, 42, 480), 0);
  omDraw::ClearScreen();  // the back buffer is free again: no context left held
  EXPECT_EQ(CountNonZero(ScreenState.BackBuffer, 0, 0, 640, 480), 0);

  // The smoothed box the same way; the reveal shows the prepared box.
  omDraw::SelectSmoothFont(1, 8);
  omDraw::SetTextColors(Ink, Shadow, 1);
  omDraw::PrepareSmoothTextBox(10, 20, 300, 200, "準備", 0);
  EXPECT_EQ(TextBoxDrawNow, 1);
  omDraw::ReleaseSmoothFont();
  EXPECT_EQ(CountNonZero(ScreenState.BackBuffer, 0, 0, 640, 480), 0);
  EXPECT_EQ(omDraw::RevealTextBox(0.0f), 1);
  EXPECT_GT(CountNonZero(ScreenState.BackBuffer, 10, 20, 26, 28), 0);
  EXPECT_EQ(CountNonZero(ScreenState.BackBuffer, 26, 0, 640, 480) + CountNonZero(ScreenState.BackBuffer, 0, 28, 26, 480), 0);
}

TEST_F(TextBox, ABoxReachingPastTheScreenIsClipped) {
  // The clip rectangle is the caller's and reaches beyond the screen; the box still shows its visible part.
  omDraw::SetClipRect(-50, -50, 700, 560);
  for (const bool smooth : {false, true}) {
    SCOPED_TRACE(smooth);
    omDraw::ClearScreen();
    if (smooth) SmoothBox(600, 470, 2000, 2000, "あいうえおかきくけこさしすせそ");
    else PlainBox(600, 470, 2000, 2000, "あいうえおかきくけこさしすせそ");
    EXPECT_GT(GlyphRectTable[0].right, 640);
    EXPECT_GT(CountNonZero(ScreenState.BackBuffer, 600, 470, 640, 480), 5);
    omDraw::ClearScreen();
    if (smooth) SmoothBox(-20, -5, 200, 200, "あいうえおかきくけこ");
    else PlainBox(-20, -5, 200, 200, "あいうえおかきくけこ");
    EXPECT_GT(CountNonZero(ScreenState.BackBuffer, 0, 0, 40, 16), 5);
  }
}

TEST_F(TextBox, RevealCountsStepsOverFramesAndDropsTheExcess) {
  struct Case {
    float frame, perCharacter;
    std::vector<int32_t> shownAfter;  // characters shown in frames 1, 2, ...
  };
  // Three characters. 0.375 s frames: a step of 1 s takes three frames (the excess of 0.125 s is dropped,
  // so never two frames); a step of 0.75 s is reached exactly after two.
  const Case cases[] = {
      {0.375f, 1.0f, {0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3, 3}},
      {0.375f, 0.75f, {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.perCharacter);
    Select16();
    omDraw::PrepareTextBox(10, 20, 300, 200, "一二三", 0);
    omDraw::ReleaseFont();
    ASSERT_EQ(GlyphRectCount, 4);
    FrameState.FrameSeconds = c.frame;
    int32_t completeFrom = 0;
    for (size_t f = 0; f < c.shownAfter.size(); ++f) {
      omDraw::ClearScreen();
      const int32_t done = omDraw::RevealTextBox(c.perCharacter);
      if (done && !completeFrom) completeFrom = static_cast<int32_t>(f + 1);
      int32_t shown = 0;
      for (int32_t k = 0; k < 3; ++k)
        shown += CountNonZero(ScreenState.BackBuffer, 10 + 16 * k, 20, 26 + 16 * k, 36) > 0;
      EXPECT_EQ(shown, c.shownAfter[f]) << "frame " << f + 1;
    }
    // All three show after four steps; the fifth completes the box, and the next frame returns 1.
    const int32_t step = c.perCharacter == 1.0f ? 3 : 2;
    EXPECT_EQ(completeFrom, 5 * step + 1);
  }
}

TEST_F(TextBox, RevealAtOnceAndPastTheEnd) {
  Select16();
  omDraw::PrepareTextBox(10, 20, 300, 200, "一二三", 0);
  omDraw::ReleaseFont();
  omDraw::ClearScreen();
  EXPECT_EQ(omDraw::RevealTextBox(0.0f), 1);
  EXPECT_GT(CountNonZero(ScreenState.BackBuffer, 42, 20, 58, 36), 0);
  EXPECT_EQ(RevealCount, 5);
  // A count set past the text's end shows the whole text.
  RevealCount = 100000;
  omDraw::ClearScreen();
  EXPECT_EQ(omDraw::RevealTextBox(0.5f), 1);
  EXPECT_GT(CountNonZero(ScreenState.BackBuffer, 42, 20, 58, 36), 0);
  // A new box starts the reveal again.
  Select16();
  omDraw::PrepareTextBox(10, 20, 300, 200, "四", 0);
  omDraw::ReleaseFont();
  EXPECT_EQ(RevealCount, 0);
  EXPECT_EQ(RevealClock, 0.0f);
}

// ---------------------------------------------------------------- the 2:1 shrink

// A plane over a vector of pixels of `bytes` bytes each.
struct TestPlane {
  int32_t bytes, width, height;
  std::vector<uint8_t> data;
  TestPlane(int32_t b, int32_t w, int32_t h) : bytes(b), width(w), height(h), data(static_cast<size_t>(b * w * h)) {}
  textbox::PixelPlane Plane() { return {data.data(), bytes * width, width, height}; }
  void Set(int32_t x, int32_t y, uint32_t v) {
    std::memcpy(&data[static_cast<size_t>((y * width + x) * bytes)], &v, bytes);
  }
  uint32_t Get(int32_t x, int32_t y) const {
    uint32_t v = 0;
    std::memcpy(&v, &data[static_cast<size_t>((y * width + x) * bytes)], bytes);
    return v;
  }
  void Fill(uint32_t v) {
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) Set(x, y, v);
  }
};

uint32_t Compose(const textbox::ShrinkFormat& f, uint32_t r, uint32_t g, uint32_t b) {
  return (r << f.shift[0]) | (g << f.shift[1]) | (b << f.shift[2]);
}

TEST(TextBoxShrink, NoneOneAndNineSamples) {
  struct Format {
    const char* name;
    textbox::ShrinkFormat f;
  };
  const Format formats[] = {{"5-6-5", {2, {11, 6, 0}, 31}},
                            {"5-5-5", {2, {10, 5, 0}, 31}},
                            {"8-8-8-8", {4, {16, 8, 0}, 255}},
                            {"24-bit", {3, {0, 8, 16}, 255}}};
  for (const Format& fm : formats) {
    SCOPED_TRACE(fm.name);
    const textbox::ShrinkFormat& f = fm.f;
    const uint32_t k = f.max == 31 ? 1 : 8;  // 8-bit values are the 5-bit ones times 8
    TestPlane src(f.bytes, 12, 8), dst(f.bytes, 6, 4), back(f.bytes, 6, 4);
    back.Fill(Compose(f, 3 * k, 17 * k, 25 * k));
    dst.Fill(0);
    dst.Set(5, 0, 0x0123);  // no samples near destination pixel (5, 0): left as it is
    // Destination (1, 1): one sample, at the centre (2, 2).
    src.Set(2, 2, Compose(f, 10 * k, 20 * k, 5 * k));
    // Destination (3, 2): nine samples around (6, 4), each channel different.
    for (int32_t j = 0; j < 3; ++j)
      for (int32_t i = 0; i < 3; ++i) {
        const uint32_t n = static_cast<uint32_t>(j * 3 + i);
        src.Set(5 + i, 3 + j, Compose(f, (5 + n) * k, (20 + n) * k, (25 + n / 2) * k));
      }
    textbox::ShrinkRun(f, src.Plane(), 0, 0, dst.Plane(), back.Plane(), 0, 0, 6, 4);
    EXPECT_EQ(dst.Get(5, 0), 0x0123u);
    EXPECT_EQ(dst.Get(5, 3), 0u);
    // (sample + M + 7 × background) / 8 per channel.
    const auto one = [&](uint32_t s, uint32_t b) { return (s * k + f.max + 7 * b * k) >> 3; };
    EXPECT_EQ(dst.Get(1, 1), Compose(f, one(10, 3), one(20, 17), one(5, 25)));
    // (sum of the nine + M) / 8, capped at M: red 81 k, green 216 k, blue (25+25+26+26+27+27+28+28+29) k = 241 k.
    const auto nine = [&](uint32_t sum) { return std::min((sum * k + f.max) >> 3, f.max); };
    EXPECT_EQ(dst.Get(3, 2), Compose(f, nine(81), nine(216), nine(241)));
    EXPECT_EQ(nine(241), f.max) << "blue is capped";
    EXPECT_LT(nine(216), f.max);
  }
}

TEST(TextBoxShrink, EdgesLeaveOutTheNeighbourhoodOutsideTheRun) {
  const textbox::ShrinkFormat f{2, {11, 6, 0}, 31};
  TestPlane src(2, 16, 16), dst(2, 8, 8), back(2, 8, 8);
  // Samples just left of and just above the source origin (2, 2): outside the run.
  src.Set(1, 2, 0xFFFF);
  src.Set(2, 1, 0xFFFF);
  src.Set(1, 1, 0xFFFF);
  textbox::ShrinkRun(f, src.Plane(), 2, 2, dst.Plane(), back.Plane(), 1, 1, 4, 4);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(dst.Get(x, y), 0u) << x << "," << y;
  // The same samples inside the run count: the column to the left of (2, 2) for i = 1 is 3.
  src.Set(3, 2, Compose(f, 31, 0, 0));
  textbox::ShrinkRun(f, src.Plane(), 2, 2, dst.Plane(), back.Plane(), 1, 1, 4, 4);
  EXPECT_EQ(dst.Get(1, 1), Compose(f, (31 + 31) >> 3, 31 >> 3, 31 >> 3)) << "i = 0 sees its right column";
  EXPECT_EQ(dst.Get(2, 1), Compose(f, (31 + 31) >> 3, 31 >> 3, 31 >> 3)) << "i = 1 sees its left column";
}

TEST(TextBoxShrink, MatchesAPlainReferenceAndStaysInsideThePlanes) {
  std::mt19937 rng(7);
  for (const textbox::ShrinkFormat f :
       {textbox::ShrinkFormat{2, {11, 6, 0}, 31}, textbox::ShrinkFormat{4, {16, 8, 0}, 255},
        textbox::ShrinkFormat{3, {0, 8, 16}, 255}}) {
    TestPlane src(f.bytes, 101, 23), dst(f.bytes, 60, 13), back(f.bytes, 60, 13);
    for (int32_t y = 0; y < src.height; ++y)
      for (int32_t x = 0; x < src.width; ++x)
        src.Set(x, y, rng() % 3 == 0 ? 0 : Compose(f, rng() % (f.max + 1), rng() % (f.max + 1), rng() % (f.max + 1)));
    for (int32_t y = 0; y < back.height; ++y)
      for (int32_t x = 0; x < back.width; ++x)
        back.Set(x, y, Compose(f, rng() % (f.max + 1), rng() % (f.max + 1), rng() % (f.max + 1)));
    TestPlane expected = dst;
    const int32_t sx = 3, sy = 1, dx = 2, dy = 1;
    // Asked for more than fits: trimmed to the source (49 × 11 from (3, 1)) and the destination.
    const int32_t w = std::min((src.width - sx) / 2, dst.width - dx),
                  h = std::min((src.height - sy) / 2, dst.height - dy);
    for (int32_t j = 0; j < h; ++j)
      for (int32_t i = 0; i < w; ++i) {
        uint32_t n = 0, sum[3] = {};
        for (int32_t v = -1; v <= 1; ++v)
          for (int32_t u = -1; u <= 1; ++u) {
            if ((i == 0 && u < 0) || (j == 0 && v < 0)) continue;
            const uint32_t p = src.Get(sx + 2 * i + u, sy + 2 * j + v);
            if (p == 0) continue;
            ++n;
            for (int c = 0; c < 3; ++c) sum[c] += (p >> f.shift[c]) & f.max;
          }
        if (n == 0) continue;
        const uint32_t b = back.Get(dx + i, dy + j);
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c) {
          uint32_t s = sum[c] + f.max;
          if (n < 8) s += (8 - n) * ((b >> f.shift[c]) & f.max);
          out |= std::min(s >> 3, f.max) << f.shift[c];
        }
        expected.Set(dx + i, dy + j, out);
      }
    textbox::ShrinkRun(f, src.Plane(), sx, sy, dst.Plane(), back.Plane(), dx, dy, 100, 100);
    EXPECT_EQ(dst.data, expected.data) << f.bytes;
    // Negative positions are trimmed too.
    textbox::ShrinkRun(f, src.Plane(), 0, 0, dst.Plane(), back.Plane(), -5, -5, 100, 100);
  }
}

TEST_F(TextBox, SmoothedPixelsFollowTheShrinkOnEveryDepth) {
  for (const int32_t bits : {16, 15, 32}) {
    SCOPED_TRACE(bits);
    Start(bits);
    const uint32_t backValue = SurfaceColorValue(ScreenState.BackBuffer, 0x00507090);
    win::DDBLTFX fx;
    fx.dwFillColor = backValue;
    const RECT all{0, 0, 640, 480};
    ASSERT_EQ(ScreenState.BackBuffer->Blt(&all, nullptr, nullptr, win::DDBLT_COLORFILL | win::DDBLT_WAIT, &fx), 0);
    omDraw::SelectSmoothFont(1, 12);
    omDraw::SetTextColors(0x00F0E0D0, 0, 1);
    omDraw::DrawSmoothTextBox(0, 0, 300, 200, "■", 0);  // a solid square: many pixels with nine samples
    // The run stays in the Font-buffer object: shrink it again by the rule and compare.
    const textbox::ShrinkFormat f = textbox::ShrinkFormatFor(bits == 32 ? 32 : 16);
    const RECT run{0, 0, GlyphRectTable[1].right * 2, GlyphRectTable[1].bottom * 2};
    omDraw::ReleaseSmoothFont();
    std::vector<uint32_t> src = Area(Surface(3), 0, 0, run.right, run.bottom);
    const std::vector<uint32_t> font = Area(Surface(2), 0, 0, run.right / 2, run.bottom / 2);
    const int32_t w = run.right / 2, h = run.bottom / 2;
    int32_t full = 0;
    for (int32_t j = 0; j < h; ++j)
      for (int32_t i = 0; i < w; ++i) {
        uint32_t n = 0, sum[3] = {};
        for (int32_t v = (j == 0 ? 0 : -1); v <= 1; ++v)
          for (int32_t u = (i == 0 ? 0 : -1); u <= 1; ++u) {
            const uint32_t p = src[(2 * j + v) * run.right + 2 * i + u];
            n += p != 0;
            for (int c = 0; c < 3; ++c) sum[c] += (p >> f.shift[c]) & f.max;
          }
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c) {
          const uint32_t s = sum[c] + f.max + (n < 8 ? (8 - n) * ((backValue >> f.shift[c]) & f.max) : 0);
          out |= std::min(s >> 3, f.max) << f.shift[c];
        }
        full += n == 9;
        EXPECT_EQ(font[j * w + i], n ? out : 0u) << i << "," << j;
      }
    EXPECT_GT(full, 20);
  }
}

// ---------------------------------------------------------------- a capture of both variants

// One line of the expected layout: its characters and where each starts.
struct ExpectedLine {
  std::string text;  // CP932
  int32_t x, y;
};

TEST_F(TextBox, CaptureOfBothVariantsMatchesTheGlyphMasks) {
  const uint32_t background = SurfaceColorValue(ScreenState.BackBuffer, 0x00305070);
  win::DDBLTFX fx;
  fx.dwFillColor = background;
  const RECT all{0, 0, 640, 480};
  ASSERT_EQ(ScreenState.BackBuffer->Blt(&all, nullptr, nullptr, win::DDBLT_COLORFILL | win::DDBLT_WAIT, &fx), 0);
  const char* text = "日本語とEnglishが混ざった文章を折り返して表示する。行の終わりです。\nNew line, 改行。";
  // Plain: 16 px, box (20, 20)-(220, 200): lines end where the next character would pass x = 220; "。" hangs.
  const std::vector<ExpectedLine> plainLines = {{"日本語とEnglishが混ざった", 20, 20},
                                                {"文章を折り返して表示する。", 20, 36},
                                                {"行の終わりです。", 20, 52},
                                                {"New line, 改行。", 20, 68}};
  Select16();
  omDraw::SetTextColors(0x00F0F0F0, 0, 1);
  omDraw::DrawTextBox(20, 20, 220, 200, text, 0);
  omDraw::ReleaseFont();
  // Smoothed: 12 px on the screen from 24 px glyphs, box (20, 240)-(170, 400): a line ends when its
  // right edge would reach x = 170.
  const std::vector<ExpectedLine> smoothLines = {{"日本語とEnglishが混ざっ", 20, 240},
                                                 {"た文章を折り返して表示す", 20, 252},
                                                 {"る。行の終わりです。", 20, 264},
                                                 {"New line, 改行。", 20, 276}};
  omDraw::SelectSmoothFont(1, 12);
  omDraw::SetTextColors(0x00F0F0F0, 0, 1);
  omDraw::DrawSmoothTextBox(20, 240, 170, 400, text, 0);
  omDraw::ReleaseSmoothFont();
  omDraw::Present();
  const plat::test::PresentedFrame frame = plat::test::LastPresentedFrame();
  ASSERT_EQ(frame.width, 640);
  // Kept for a look: build-ci/tests/text_box_capture.bmp.
  omDraw::SaveScreen(Name("capture.bmp").c_str(), 640, 480);
  // Removed first: the Windows runtime's copy refuses to overwrite, whatever the options say.
  const std::string kept = std::string(testgame::BinaryDir()) + "/tests/text_box_capture.bmp";
  std::filesystem::remove(kept);
  std::filesystem::copy_file(Host("capture.bmp"), kept);

  const auto gothic = [](int32_t height) {
    win::LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWeight = 400;
    lf.lfCharSet = 128;
    std::strcpy(lf.lfFaceName, "標準ゴシック");
    return plat::font::Font::Create(lf);
  };
  const plat::font::Font font16 = gothic(16), font24 = gothic(24);
  ASSERT_TRUE(font16.Valid() && font24.Valid());
  const uint32_t ink = SurfaceColorValue(ScreenState.BackBuffer, 0x00F0F0F0);

  // The masks of the characters of the lines, placed one after another (double size for the smoothed box,
  // whose runs hold only the ink inside their own line).
  const auto inkMap = [&](const std::vector<ExpectedLine>& lines, int32_t scale, int32_t w, int32_t h, int32_t ox,
                          int32_t oy) {
    const plat::font::Font& font = scale == 2 ? font24 : font16;
    const int32_t runHeight = scale == 2 ? 24 : h;
    std::vector<uint8_t> map(static_cast<size_t>(w * h), 0);
    for (const ExpectedLine& line : lines) {
      int32_t pen = (line.x - ox) * scale;
      const int32_t top = (line.y - oy) * scale;
      const std::u32string chars = plat::Cp932ToUtf32(line.text);
      for (char32_t ch : chars) {
        const plat::font::TextMask m = font.Render(std::u32string(1, ch));
        for (int32_t y = 0; y < m.height; ++y)
          for (int32_t x = 0; x < m.width; ++x) {
            const int32_t px = pen + m.left + x, py = top + m.top + y;
            const bool inRun = scale == 1 || (py >= top && py < top + runHeight && px >= (line.x - ox) * scale);
            if (m.pixels[y * m.width + x] && inRun && px >= 0 && py >= 0 && px < w && py < h) map[py * w + px] = 1;
          }
        pen += font.Advance(ch);
      }
    }
    return map;
  };

  // Plain: every pixel of the region is the ink exactly where a mask has ink, else the background.
  {
    const int32_t ox = 0, oy = 0, w = 300, h = 120;
    const std::vector<uint8_t> map = inkMap(plainLines, 1, w, h, ox, oy);
    int32_t wrong = 0, inked = 0;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t want = map[y * w + x] ? ink : background;
        inked += map[y * w + x];
        wrong += frame.Pixel(ox + x, oy + y) != want;
      }
    EXPECT_GT(inked, 800);
    EXPECT_EQ(wrong, 0) << "plain box: pixels that are not the glyph masks";
  }
  // Smoothed: each line's double-size masks shrunk by the rule over the background.
  {
    const int32_t ox = 0, oy = 230, w = 200, h = 60;
    const std::vector<uint8_t> map = inkMap(smoothLines, 2, 2 * w, 2 * h, ox, oy);
    const textbox::ShrinkFormat f = textbox::ShrinkFormatFor(16);
    int32_t wrong = 0, written = 0;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        // Each line is one run starting at x = 20: its first column and first row see no neighbours before them.
        const int32_t lineTop = y + oy >= 240 ? (y + oy - 240) / 12 * 12 + 240 : 0;
        const bool inLines = y + oy >= 240 && y + oy < 288 && x + ox >= 20;
        uint32_t want = background;
        if (inLines) {
          uint32_t n = 0, sum[3] = {};
          for (int32_t v = (y + oy == lineTop ? 0 : -1); v <= 1; ++v)
            for (int32_t u = (x + ox == 20 ? 0 : -1); u <= 1; ++u) {
              const int32_t sx = 2 * x + u, sy = 2 * y + v;
              if (!map[sy * 2 * w + sx]) continue;
              ++n;
              for (int c = 0; c < 3; ++c) sum[c] += (ink >> f.shift[c]) & f.max;
            }
          if (n) {
            want = 0;
            for (int c = 0; c < 3; ++c) {
              const uint32_t s = sum[c] + f.max + (n < 8 ? (8 - n) * ((background >> f.shift[c]) & f.max) : 0);
              want |= std::min(s >> 3, f.max) << f.shift[c];
            }
            ++written;
          }
        }
        wrong += frame.Pixel(ox + x, oy + y) != want;
      }
    EXPECT_GT(written, 400);
    EXPECT_EQ(wrong, 0) << "smoothed box: pixels that differ from the shrunk glyph masks";
  }
}

}  // namespace
