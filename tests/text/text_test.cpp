/*
 * Checks the framework's text drawing: font choice, colours, wrapping, alignment, debug text and
 * the frame-rate counter. A drawing test selects a font, sets colours, draws and releases the
 * font, because the font calls share one global descriptor and device context. Results are then
 * read from those globals, or from the back buffer by counting pixels or finding the outer columns
 * of ink. The screen is cleared before a pixel check, since whatever an earlier draw left would be
 * counted too.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "display/display_fixture.h"
#include "om/om.h"
#include "plat/test.h"
#include "win/mm.h"

namespace {

class Text : public displaytest::DisplayTest {
 protected:
  // Pixels of the back buffer in a rectangle that are not the value `pixel`.
  static int32_t CountOther(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t pixel) {
    win::DDSURFACEDESC d;
    // A failed lock gives -1, which no pixel count can equal, so a check for exactly 0 fails
    // instead of passing on an unread buffer.
    if (ScreenState.BackBuffer->Lock(nullptr, &d, win::DDLOCK_WAIT, nullptr) != win::DD_OK) return -1;
    int32_t n = 0;
    for (int32_t y = t; y < b; ++y) {
      // lPitch is in bytes and may be larger than the visible row, so the offset is added to a
      // byte pointer before the cast to 16-bit pixels.
      const auto* row = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(d.lpSurface) + y * d.lPitch);
      // Right and bottom are exclusive and nothing is clipped, so callers must keep the rectangle
      // inside the buffer.
      for (int32_t x = l; x < r; ++x) n += row[x] != pixel;
    }
    ScreenState.BackBuffer->Unlock(d.lpSurface);
    return n;
  }
  static int32_t CountValue(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t pixel) {
    return (r - l) * (b - t) - CountOther(l, t, r, b, pixel);
  }
  static uint32_t White() { return ScreenState.WhitePixel; }
  static uint32_t DarkBlue() { return 16u << ScreenState.BlueShift; }  // 0x80 in a 5-bit channel
};

}  // namespace

TEST_F(Text, TheFontListHasTheJapaneseFacesWithTheirCharacterSet) {
  ASSERT_GT(FontListCount, 0);
  ASSERT_LE(FontListCount, FontListSize);
  bool gothic = false;
  for (int32_t i = 0; i < FontListCount; ++i) {
    if (std::strcmp(FontList[i].faceName, "IPAGothic") == 0) {
      gothic = true;
      EXPECT_EQ(FontList[i].characterSet, 128);
      EXPECT_EQ(FontList[i].kind, 1);
    }
  }
  EXPECT_TRUE(gothic);
  // A list with room left ends in an entry of kind -1. A full list has no slot for that mark, so
  // the check compares entry 0 with itself and avoids reading past the array.
  EXPECT_EQ(FontList[FontListCount == FontListSize ? 0 : FontListCount].kind, FontListCount == FontListSize ? FontList[0].kind : -1);
  EXPECT_EQ(TextBoxDrawNow, 1);
}

TEST_F(Text, SelectFontWritesTheDescriptionAndKeepsTheFaceForOtherFaceNumbers) {
  struct Case {
    int32_t face, weight;
    const char* expectedFace;
    int32_t expectedWeight;
  };
  // The order of the rows matters: face 7 expects the name that the face 0 row has just left in
  // the shared descriptor. Weight 0 becomes 400 and 1 becomes 700, while 5 gives 0.
  const Case cases[] = {{1, 0, "標準ゴシック", 400}, {2, 1, "標準ゴシック", 700}, {0, 5, "標準明朝", 0}, {7, 0, "標準明朝", 400}};
  for (const Case c : cases) {
    omDraw::SelectFont(c.face, 20, 45, c.weight, 1, 0);
    EXPECT_STREQ(FontDescriptor->lfFaceName, c.expectedFace);
    EXPECT_EQ(FontDescriptor->lfWeight, c.expectedWeight);
    // lfEscapement counts tenths of a degree, so an angle of 45 is stored as 450.
    EXPECT_EQ(FontDescriptor->lfEscapement, 450);
    EXPECT_EQ(FontDescriptor->lfItalic, 1);
    EXPECT_EQ(FontDescriptor->lfCharSet, 128);
    EXPECT_EQ(CurrentFontHeight, 20);
    // The device context is held from SelectFont until ReleaseFont, so each selection here is
    // paired with a release.
    EXPECT_NE(TextContext.dc, nullptr);
    omDraw::ReleaseFont();
    EXPECT_EQ(TextContext.dc, nullptr);
  }
}

TEST_F(Text, SelectFontByNameTakesTheListedCharacterSetAndCutsLongNames) {
  // A listed face with another character set than 128, if the machine has one.
  const FontListEntry* other = nullptr;
  for (int32_t i = 0; i < FontListCount; ++i)
    if (FontList[i].characterSet != 128) other = &FontList[i];
  if (other) {
    omDraw::SelectFontByName(other->faceName, 12, 0, 0, 0, 0);
    EXPECT_EQ(FontDescriptor->lfCharSet, other->characterSet);
    omDraw::ReleaseFont();
  }
  omDraw::SelectFontByName("No Such Face", 12, 0, 0, 0, 0);
  EXPECT_EQ(FontDescriptor->lfCharSet, 128);
  omDraw::ReleaseFont();
  const std::string longName(100, 'x');
  omDraw::SelectFontByName(longName.c_str(), 12, 0, 0, 0, 0);
  // lfFaceName has 32 characters including the terminator, which leaves 31 of the 100.
  EXPECT_EQ(std::strlen(FontDescriptor->lfFaceName), 31u);
  omDraw::ReleaseFont();
}

TEST_F(Text, DebugTextIsWhiteOnDarkBlueCellsWithoutGreyFringes) {
  omDraw::ClearScreen();
  omDraw::DebugPrintf(0, 0, "atr第壱ポイント通過");
  // 3 Latin letters of 6 px and 8 Japanese characters of 12 px, 12 px high.
  const int32_t width = 3 * 6 + 8 * 12;
  const int32_t white = CountValue(0, 0, width, 12, White()), blue = CountValue(0, 0, width, 12, DarkBlue());
  EXPECT_GT(white, 100);
  // The cells cover 114 x 12 = 1368 pixels. A smoothed edge would have a colour between the two
  // and make the sum fall short.
  EXPECT_EQ(white + blue, width * 12) << "every pixel of the cells is either ink or background";
  // The two rectangles, right of the cells at full height and below them, cover the rest of the
  // screen without overlapping.
  EXPECT_EQ(CountOther(width, 0, 640, 480, 0) + CountOther(0, 12, width, 480, 0), 0) << "nothing outside the cells";
}

TEST_F(Text, TransparentTextDrawsOnlyTheGlyphs) {
  omDraw::ClearScreen();
  omDraw::SelectFont(1, 16, 0, 0, 0, 0);
  // These colours keep blue in the high byte, so 0x00800000 is blue 128, the value DarkBlue()
  // looks for. It is set on purpose, so that finding none of it shows the background was left out.
  omDraw::SetTextColors(0x00FFFFFF, 0x00800000, 1);
  omDraw::DrawString(10, 10, "表示テスト");
  omDraw::ReleaseFont();
  EXPECT_EQ(CountValue(0, 0, 200, 40, DarkBlue()), 0);
  EXPECT_GT(CountValue(0, 0, 200, 40, White()), 50);
  EXPECT_EQ(TextContext.TextColour, 0x00FFFFFFu);
  EXPECT_EQ(TextContext.TextBackColour, 0x00800000u);
}

TEST_F(Text, WrappedTextInARectangleAndItsMeasure) {
  omDraw::SelectFont(1, 12, 0, 0, 0, 0);
  omDraw::SetTextColors(0x00FFFFFF, 0, 1);
  const int32_t height = omDraw::MeasureStringInRect(0, 0, 60, 100, "あいうえおかきくけこ");
  EXPECT_EQ(height, 24) << "ten 12 px characters in 60 px make two lines";
  EXPECT_EQ(TextContext.measureRect.bottom, 24);
  EXPECT_LE(TextContext.measureRect.right, 60);
  omDraw::ReleaseFont();
  omDraw::ClearScreen();
  omDraw::SelectFont(1, 12, 0, 0, 0, 0);
  omDraw::DrawStringInRect(100, 100, 160, 200, "あいうえおかきくけこ", 3);
  omDraw::ReleaseFont();
  EXPECT_EQ(CountOther(0, 0, 640, 480, 0), 0) << "align 3 draws nothing";
  omDraw::SelectFont(1, 12, 0, 0, 0, 0);
  omDraw::SetTextColors(0x00FFFFFF, 0, 1);
  omDraw::DrawStringInRect(100, 100, 160, 200, "あいうえおかきくけこ", 2);
  omDraw::ReleaseFont();
  EXPECT_GT(CountOther(100, 100, 160, 124, 0), 0);
  EXPECT_EQ(CountOther(100, 124, 160, 200, 0), 0);
}

TEST_F(Text, DebugPrintfCutsLongOutputSafely) {
  std::string huge(1000, 'w');
  omDraw::DebugPrintf(0, 0, "%s%s", huge.c_str(), huge.c_str());
  SUCCEED();
}

TEST_F(Text, FrameRateSettlesAtSixtyAndTheCounterStopsAt999) {
  plat::test::SetAutoClock(false);
  // The record is global, so it is reset to keep rates from earlier calls out of the result.
  FrameRateState = FrameRateStateRecord{};
  // 420 frames are 140 groups of 50 ms, 7 seconds in all; three frames in 50 ms is 60 a second.
  for (int frame = 0; frame < 60 * 7; ++frame) {
    omDraw::ShowFrameRate();
    plat::test::AdvanceClock(frame % 3 == 2 ? 16 : 17);  // 50 ms every three frames
  }
  EXPECT_NEAR(FrameRateState.shownRate, 60.0f, 0.6f);
  EXPECT_NEAR(FrameRateState.highestRate, 60.0f, 0.6f);
  EXPECT_GT(FrameRateState.lowestRate, 0.0f) << "the first window's 0 never counts as the lowest";
  // Moving the next update far ahead, with the clock standing still, keeps the counter from
  // starting over during the 1500 calls.
  FrameRateState.nextUpdate = win::timeGetTime() + 100000;
  for (int i = 0; i < 1500; ++i) omDraw::ShowFrameRate();
  EXPECT_EQ(FrameRateState.frameCounter, 999);
}

TEST_F(Text, AfterShutdownTextDoesNothing) {
  omDraw::FreeFontDescriptor();
  omDraw::SelectFont(1, 12, 0, 0, 0, 0);
  omDraw::DrawString(0, 0, "x");
  omDraw::ReleaseFont();
  omDraw::DebugString(0, 0, "y");
  // Still null after SelectFont, so the calls above did not create the descriptor again.
  EXPECT_EQ(FontDescriptor, nullptr);
}

namespace {

class TextInRect : public displaytest::DisplayTest {
 public:
  // The leftmost and rightmost columns with ink in a band of rows (-1 when none).
  std::pair<int32_t, int32_t> Ink(int32_t top, int32_t bottom) {
    int32_t first = -1, last = -1;
    for (int32_t x = 0; x < 640; ++x)
      for (int32_t y = top; y < bottom; ++y)
        if (BackPixel(x, y) != 0) {
          if (first < 0) first = x;
          last = x;
          // Leaves only the row loop: one inked pixel settles a column, and the scan goes on to
          // the next so that last ends at the rightmost one.
          break;
        }
    return {first, last};
  }
  void Draw(const char* text, int32_t align) {
    omDraw::ClearScreen();
    omDraw::SelectFont(1, 12, 0, 0, 0, 0);
    omDraw::SetTextColors(0x00FFFFFF, 0, 1);
    omDraw::DrawStringInRect(100, 100, 160, 200, text, align);
    omDraw::ReleaseFont();
  }
};

TEST_F(TextInRect, AlignmentPlacesEachLineAtItsEdgeOrCentre) {
  // "AB": 12 px of text in a 60 px rectangle.
  Draw("AB", 0);
  auto [l0, r0] = Ink(100, 112);
  // Also stops the test when nothing was drawn, as Ink then gives -1.
  ASSERT_GE(l0, 100);
  EXPECT_LT(l0, 103) << "left aligned";
  EXPECT_LT(r0, 113);
  Draw("AB", 2);
  auto [l2, r2] = Ink(100, 112);
  EXPECT_GT(r2, 156) << "right aligned";
  EXPECT_LT(r2, 160);
  EXPECT_EQ(r2 - l2, r0 - l0) << "the same ink, moved";
  Draw("AB", 1);
  auto [l1, r1] = Ink(100, 112);
  EXPECT_NEAR((l1 + r1) / 2.0, 130.0, 2.0) << "centred";
  EXPECT_EQ(r1 - l1, r0 - l0);
}

TEST_F(TextInRect, WordsWrapWholeAndEachLineIsAlignedOnItsOwn) {
  // Two words of five letters (30 px each, 66 px with the space) in 60 px: one word a line.
  Draw("AAAAA BBBBB", 0);
  auto [a0, a1] = Ink(100, 112);
  auto [b0, b1] = Ink(112, 124);
  ASSERT_GE(a0, 100);
  ASSERT_GE(b0, 100);
  // A second word on this line would start at 100 + 30 + 6 = 136.
  EXPECT_LT(a1, 132) << "the first line holds one word";
  EXPECT_LT(b0, 103) << "the second line starts at the left edge, no space before it";
  EXPECT_EQ(Ink(124, 200).first, -1) << "two lines only";
  Draw("AAAAAAAA BB", 2);
  EXPECT_GT(Ink(100, 112).second, 156);
  EXPECT_GT(Ink(112, 124).second, 156) << "the short second line is right aligned too";
  // "BB" is 12 px wide, so right aligned it starts near 148; left aligned it would start near 100.
  EXPECT_GT(Ink(112, 124).first, 140);
}

}  // namespace
