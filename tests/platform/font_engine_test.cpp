/*
 * Drives the font engine from a LOGFONTA record to the finished text mask: a record is resolved to
 * an installed face, made into a Font, then measured and rendered. Metrics, advances, cells and
 * ink are checked against each other, mostly at a 12-pixel height where the exact numbers are
 * known. The expectations name IPA and DejaVu faces, so those must be installed. Narrow literals
 * hold CP932 bytes and are converted before they reach a Font, while U literals go in directly.
 * Rendered glyphs are counted in a cache that outlives the single Font, and the last test reaches
 * the same family list through the Windows enumeration call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "plat/text.h"
#include "platform/font/engine.h"
#include "win/gdi_text.h"

namespace {

using plat::font::Font;

win::LOGFONTA Record(const char* face, int32_t height, int32_t weight = win::FW_NORMAL,
                     uint8_t charSet = win::SHIFTJIS_CHARSET) {
  // Only height, weight, character set and face are set here; tests that need italic, underline or
  // escapement change the record afterwards, before they create the font.
  win::LOGFONTA lf;
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = charSet;
  std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
  return lf;
}

int32_t InkCount(const plat::font::TextMask& mask) {
  // Counts pixels equal to 1 only, so the count is meaningful because masks hold just 0 and 1,
  // which the render tests check separately.
  return static_cast<int32_t>(std::count(mask.pixels.begin(), mask.pixels.end(), 1));
}

// Leftmost ink column of a row of the mask (relative to the reference point), or -1000.
int32_t FirstInk(const plat::font::TextMask& mask, int32_t y) {
  // Mask coordinates are relative to the reference point, so the scan starts at mask.left, not at
  // 0.
  for (int32_t x = mask.left; x < mask.left + mask.width; ++x) {
    if (mask.At(x, y)) return x;
  }
  return -1000;
}

// Exact, case-sensitive lookup, unlike the engine's own face matching. The result points into the
// family list and is null when the name is not there.
const win::LOGFONTA* FindFamily(const char* name) {
  for (const auto& record : plat::font::Families()) {
    if (std::strcmp(record.lfFaceName, name) == 0) return &record;
  }
  return nullptr;
}

TEST(FontFamilies, ListEachFamilyOnceWithItsCharacterSet) {
  const auto& families = plat::font::Families();
  ASSERT_FALSE(families.empty());
  const auto* gothic = FindFamily("IPAGothic");
  const auto* mincho = FindFamily("IPAMincho");
  const auto* latin = FindFamily("DejaVu Sans");
  ASSERT_NE(gothic, nullptr);
  ASSERT_NE(mincho, nullptr);
  ASSERT_NE(latin, nullptr);
  EXPECT_EQ(gothic->lfCharSet, win::SHIFTJIS_CHARSET);
  EXPECT_EQ(mincho->lfCharSet, win::SHIFTJIS_CHARSET);
  EXPECT_EQ(latin->lfCharSet, win::ANSI_CHARSET);  // covers Latin, not Japanese

  // DejaVu Sans comes in many styles and files; it is listed once.
  for (size_t i = 0; i < families.size(); ++i) {
    // The terminator is looked for within the field first, because the comparison below reads both
    // names as C strings.
    EXPECT_NE(std::memchr(families[i].lfFaceName, 0, win::LF_FACESIZE), nullptr) << "face name not terminated";
    for (size_t j = i + 1; j < families.size(); ++j) {
      EXPECT_STRNE(families[i].lfFaceName, families[j].lfFaceName);
    }
  }
}

// The face and character set asked for, and the family that must be chosen for them.
struct ResolveCase {
  const char* face;
  uint8_t charSet;
  const char* family;
};

TEST(FontResolve, FaceNamesMapToInstalledFaces) {
  const ResolveCase cases[] = {
      {"標準ゴシック", win::SHIFTJIS_CHARSET, "IPAGothic"},
      {"標準明朝", win::SHIFTJIS_CHARSET, "IPAMincho"},
      {"IPAPGothic", win::SHIFTJIS_CHARSET, "IPAPGothic"},
      {"ipa mincho", win::SHIFTJIS_CHARSET, "IPAMincho"},     // names compare without case or blanks
      {"IPA明朝", win::SHIFTJIS_CHARSET, "IPAMincho"},        // the face's localised name
      {"DejaVu Sans", win::ANSI_CHARSET, "DejaVu Sans"},
      // Missing faces: fontconfig would quietly give DejaVu Sans.
      {"NoSuchFace", win::SHIFTJIS_CHARSET, "IPAGothic"},
      {"NoSuchFace", win::ANSI_CHARSET, "IPAGothic"},
      {"ないフォント明朝", win::SHIFTJIS_CHARSET, "IPAMincho"},  // a missing Mincho stays a Mincho
      {"", win::SHIFTJIS_CHARSET, "IPAGothic"},
      // Shift_JIS asked of a face without Japanese: a Japanese face instead.
      {"DejaVu Sans", win::SHIFTJIS_CHARSET, "IPAGothic"},
  };
  for (const auto& c : cases) {
    const auto choice = plat::font::ChooseFace(Record(c.face, 12, win::FW_NORMAL, c.charSet));
    EXPECT_EQ(choice.family, c.family) << plat::Cp932ToUtf8(c.face) << " / charset " << int(c.charSet);
    EXPECT_FALSE(choice.file.empty());
    // Only the IPA rows must report Japanese coverage; the DejaVu Sans row asked for as ANSI is
    // exempt.
    if (std::string(c.family).starts_with("IPA")) {
      EXPECT_TRUE(choice.coversJapanese);
    }
  }
}

TEST(FontResolve, FaceNameFillingTheWholeFieldIsReadSafely) {
  win::LOGFONTA lf = Record("", 12);
  // Overwrites the last byte too, so reading the name as a C string would run on into whatever
  // follows the field. No installed face has such a name, hence the Gothic fallback below.
  std::memset(lf.lfFaceName, 'Q', sizeof lf.lfFaceName);  // no terminator
  const Font font = Font::Create(lf);
  ASSERT_TRUE(font.Valid());
  EXPECT_EQ(font.Family(), "IPAGothic");
}

TEST(FontMetrics, DebugLineMeasuresSixAndTwelvePixels) {
  // The standard Gothic's cell is its em square, as on the system the program
  // comes from: a 12 px cell gives 12 px full-width and 6 px half-width characters.
  const Font font = Font::Create(Record("標準ゴシック", 12));
  ASSERT_TRUE(font.Valid());
  const auto& m = font.GetMetrics();
  EXPECT_EQ(m.height, 12);
  EXPECT_EQ(m.emSize, 12);
  EXPECT_EQ(m.ascent + m.descent, 12);
  // Internal leading is the cell height less the em size, here 12 - 12.
  EXPECT_EQ(m.internalLeading, 0);

  const std::u32string text = plat::Cp932ToUtf32("atr第壱ポイント通過");
  ASSERT_EQ(text.size(), 11u);
  for (size_t i = 0; i < text.size(); ++i) EXPECT_EQ(font.Advance(text[i]), i < 3 ? 6 : 12) << i;
  const win::SIZE size = font.Measure(text);
  // Three half-width and eight full-width characters: 18 + 96 = 114 pixels, the run width the
  // render tests use again.
  EXPECT_EQ(size.cx, 3 * 6 + 8 * 12);
  EXPECT_EQ(size.cy, 12);
}

TEST(FontMetrics, PositiveHeightIsTheCellNegativeTheEm) {
  // IPAGothic named directly follows the general rule: its Windows ascent and
  // descent exceed the em square, so a 12 px cell holds an 11 px em.
  const Font cell = Font::Create(Record("IPAGothic", 12));
  // A negative height names the em size itself, so the cell around it comes out taller than 12.
  const Font em = Font::Create(Record("IPAGothic", -12));
  EXPECT_EQ(cell.GetMetrics().height, 12);
  EXPECT_EQ(cell.GetMetrics().emSize, 11);
  EXPECT_EQ(cell.GetMetrics().internalLeading, 1);
  EXPECT_EQ(cell.Advance(U'第'), 11);
  EXPECT_EQ(em.GetMetrics().emSize, 12);
  EXPECT_EQ(em.Advance(U'第'), 12);
  EXPECT_GT(em.GetMetrics().height, 12);
  // The measured height is that of the cell, whatever the characters in the text.
  EXPECT_EQ(em.Measure(U"a").cy, em.GetMetrics().height);
}

TEST(FontMetrics, AbsurdHeightsAreClampedNotHonoured) {
  // INT32_MIN has no positive counterpart in 32 bits, so code that simply negates the height to
  // get the em overflows on it.
  for (const int32_t height : {INT32_MIN, -1000000, 1000000, INT32_MAX}) {
    const Font font = Font::Create(Record("標準ゴシック", height));
    ASSERT_TRUE(font.Valid()) << height;
    EXPECT_LE(font.GetMetrics().emSize, 1024) << height;
    EXPECT_GT(font.Advance(U'A'), 0);
  }
}

TEST(FontRender, GlyphsAreMonochromeAndCellsTileTheRun) {
  const Font font = Font::Create(Record("標準ゴシック", 12));
  const std::u32string text = plat::Cp932ToUtf32("atr第壱ポイント通過");
  const auto mask = font.Render(text);
  // One byte per pixel, rows without padding; the size must match the stated width and height.
  ASSERT_EQ(mask.pixels.size(), size_t(mask.width) * size_t(mask.height));
  EXPECT_TRUE(std::all_of(mask.pixels.begin(), mask.pixels.end(), [](uint8_t p) { return p <= 1; }));
  EXPECT_GT(InkCount(mask), 100);
  // Ink stays inside the run's cells, so an opaque background covers it.
  EXPECT_GE(mask.left, 0);
  EXPECT_GE(mask.top, 0);
  EXPECT_LE(mask.left + mask.width, 114);
  EXPECT_LE(mask.top + mask.height, 12);

  ASSERT_EQ(mask.cells.size(), text.size());
  int32_t x = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Each cell starts where the previous one ended, so a gap or overlap between characters shows
    // at the first wrong index.
    EXPECT_EQ(mask.cells[i], (win::RECT{x, 0, x + font.Advance(text[i]), 12})) << i;
    x = mask.cells[i].right;
  }
  EXPECT_EQ(mask.advance, (win::POINT{114, 0}));
  // An empty run is valid input and gives a mask without pixels.
  EXPECT_TRUE(font.Render(U"").pixels.empty());
}

TEST(FontRender, ClipLimitsTheMaskToTheTarget) {
  const Font font = Font::Create(Record("標準ゴシック", 12));
  const std::u32string text = plat::Cp932ToUtf32("atr第壱ポイント通過");
  const auto whole = font.Render(text);
  // Right and bottom are exclusive: the clip covers columns 20 to 39 and rows 3 to 7, hence the 20
  // by 5 mask below.
  const win::RECT clip{20, 3, 40, 8};
  const auto part = font.Render(text, &clip);
  EXPECT_EQ(part.left, 20);
  EXPECT_EQ(part.top, 3);
  EXPECT_EQ(part.width, 20);
  EXPECT_EQ(part.height, 5);
  for (int32_t y = clip.top; y < clip.bottom; ++y) {
    for (int32_t x = clip.left; x < clip.right; ++x) EXPECT_EQ(part.At(x, y), whole.At(x, y)) << x << "," << y;
  }
  // Clipping cuts pixels only; the cells still describe the whole run, so a caller can place every
  // character.
  EXPECT_EQ(part.cells, whole.cells);

  // A huge font with a long run: only the visible corner is ever allocated.
  const Font huge = Font::Create(Record("標準ゴシック", 5000));
  // Even with the em held at 1024, 2000 full-width characters make a run about two million pixels
  // wide, far too much to render before clipping.
  const std::u32string run(2000, U'第');
  const win::RECT screen{0, 0, 640, 480};
  const auto visible = huge.Render(run, &screen);
  EXPECT_LE(visible.width, 640);
  EXPECT_LE(visible.height, 480);
  EXPECT_EQ(visible.cells.size(), run.size());
  // This clip lies wholly above and to the left of the run, so nothing is left to draw.
  const win::RECT away{-100, -100, -50, -50};
  EXPECT_TRUE(huge.Render(run, &away).pixels.empty());
}

TEST(FontRender, BoldIsSynthesisedWiderAndHeavier) {
  const Font regular = Font::Create(Record("標準ゴシック", 12, win::FW_NORMAL));
  const Font bold = Font::Create(Record("標準ゴシック", 12, win::FW_BOLD));
  EXPECT_FALSE(regular.SyntheticBold());
  EXPECT_TRUE(bold.SyntheticBold());  // IPAGothic has no bold face
  const std::u32string text = U"Hello 第壱";
  EXPECT_GT(bold.Measure(text).cx, regular.Measure(text).cx);
  // Multiplying before dividing keeps the integer threshold exact enough: 100 ink pixels in the
  // regular face demand more than 125 in the bold one.
  EXPECT_GT(InkCount(bold.Render(text)), InkCount(regular.Render(text)) * 5 / 4);
  const auto mask = bold.Render(text);
  EXPECT_TRUE(std::all_of(mask.pixels.begin(), mask.pixels.end(), [](uint8_t p) { return p <= 1; }));
  // 600 is not bold yet.
  EXPECT_FALSE(Font::Create(Record("標準ゴシック", 12, win::FW_SEMIBOLD)).SyntheticBold());
}

TEST(FontRender, ItalicSlantsUprightStrokesToTheRight) {
  win::LOGFONTA lf = Record("標準ゴシック", 24);
  const Font upright = Font::Create(lf);
  // Only this flag differs between the two fonts, so any difference in ink comes from the slant.
  lf.lfItalic = 1;
  const Font italic = Font::Create(lf);
  EXPECT_TRUE(italic.SyntheticItalic());
  // The slant must not move the following characters.
  EXPECT_EQ(italic.Advance(U'|'), upright.Advance(U'|'));
  const auto straight = upright.Render(U"|");
  const auto slanted = italic.Render(U"|");
  const int32_t top = 6, bottom = 18;  // rows of the stroke, between cap height and baseline
  EXPECT_EQ(FirstInk(straight, top), FirstInk(straight, bottom));
  // Across the 12 rows between the two samples the stroke has to lean at least 2 columns to the
  // right.
  EXPECT_GE(FirstInk(slanted, top) - FirstInk(slanted, bottom), 2);
}

TEST(FontRender, UnderlineRunsBelowTheBaselineUnderTheWholeRun) {
  win::LOGFONTA lf = Record("標準ゴシック", 12);
  lf.lfUnderline = 1;
  const Font font = Font::Create(lf);
  const std::u32string text = U"ab 第";
  const int32_t width = font.Measure(text).cx;
  const auto mask = font.Render(text);
  const auto& m = font.GetMetrics();
  bool found = false;
  // Rows from the ascent downwards lie below the baseline; the search stays within the cell.
  for (int32_t y = m.ascent; y < m.height && !found; ++y) {
    bool full = true;
    for (int32_t x = 0; x < width; ++x) full = full && mask.At(x, y);
    // The row must be inked in every column of the run and blank in the one just after it, so the
    // line covers the space between the words but does not overshoot.
    found = full && !mask.At(width, y);
  }
  EXPECT_TRUE(found) << "no underline row inside the cell below the baseline";
}

TEST(FontRender, EscapementTurnsTheRunCounterClockwise) {
  win::LOGFONTA lf = Record("標準ゴシック", 12);
  // Escapement counts in tenths of a degree, so 900 is a quarter turn.
  lf.lfEscapement = 900;  // straight up
  const Font font = Font::Create(lf);
  const std::u32string text = U"第壱第壱";
  const auto mask = font.Render(text);
  EXPECT_EQ(font.Measure(text).cx, 48);  // extents ignore the escapement
  // The y axis points down, so writing upwards moves the reference point by minus the run's
  // length.
  EXPECT_EQ(mask.advance, (win::POINT{0, -48}));
  EXPECT_GT(mask.height, mask.width);
  ASSERT_EQ(mask.cells.size(), 4u);
  // The reference point is the top-left corner of the first cell; the cells
  // climb from it, each 12 high, the descent side to the right.
  EXPECT_EQ(mask.cells[0], (win::RECT{0, -12, 12, 0}));
  // The fourth cell starts after three cells of 12, at -36, and ends at -48.
  EXPECT_EQ(mask.cells[3], (win::RECT{0, -48, 12, -36}));
  EXPECT_TRUE(std::all_of(mask.pixels.begin(), mask.pixels.end(), [](uint8_t p) { return p <= 1; }));
  EXPECT_GT(InkCount(mask), 50);
}

TEST(FontCache, FontsMadeAgainReuseRenderedGlyphs) {
  // No other test here uses this height, so the first render has to make the glyphs itself.
  const win::LOGFONTA lf = Record("標準明朝", 17);
  const std::u32string text = plat::Cp932ToUtf32("キャッシュ試験 cache");
  // The temporary Font is gone at the end of this statement, so the glyphs can only be reused if
  // the cache does not depend on it.
  Font::Create(lf).Render(text);
  const size_t after = plat::font::CachedGlyphCount();
  for (int frame = 0; frame < 3; ++frame) {
    const Font font = Font::Create(lf);
    font.Render(text);
    font.Measure(text);
  }
  EXPECT_EQ(plat::font::CachedGlyphCount(), after);
}

}  // namespace

// Passes a Seen record through the LPARAM to collect what the enumeration reports. The callback
// must capture nothing, since it is handed over as a plain function pointer.
TEST(FontEnumeration, EveryFamilyOnceUntilTheCallbackSaysStop) {
  struct Seen {
    std::vector<std::string> names;
    size_t stopAfter = 0;
  };
  const auto collect = [](const win::LOGFONTA* font, const void*, win::DWORD, win::LPARAM data) -> int32_t {
    auto* seen = reinterpret_cast<Seen*>(data);
    seen->names.emplace_back(font->lfFaceName);
    // The name is added before the comparison, so the size is at least 1 and a stopAfter of 0
    // never stops the enumeration.
    return seen->names.size() == seen->stopAfter ? 0 : 1;
  };
  win::LOGFONTA all{};
  all.lfCharSet = win::DEFAULT_CHARSET;
  Seen every;
  // The call returns the callback's last result: 1 after a full run, 0 after a stop.
  EXPECT_EQ(win::EnumFontFamiliesExA(nullptr, &all, collect, reinterpret_cast<win::LPARAM>(&every), 0), 1);
  ASSERT_GE(every.names.size(), 2u);
  std::vector<std::string> sorted = every.names;
  // Sorting brings equal names next to each other, which is what adjacent_find needs to see a
  // duplicate.
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a family listed twice";

  Seen stopped;
  stopped.stopAfter = 1;
  EXPECT_EQ(win::EnumFontFamiliesExA(nullptr, &all, collect, reinterpret_cast<win::LPARAM>(&stopped), 0), 0);
  EXPECT_EQ(stopped.names.size(), 1u) << "the enumeration goes on after the callback returned 0";

  // A character-set filter lists only the faces of that set.
  win::LOGFONTA japanese{};
  japanese.lfCharSet = win::SHIFTJIS_CHARSET;
  Seen sjis;
  win::EnumFontFamiliesExA(nullptr, &japanese, collect, reinterpret_cast<win::LPARAM>(&sjis), 0);
  EXPECT_TRUE(std::find(sjis.names.begin(), sjis.names.end(), "IPAGothic") != sjis.names.end());
  // Each reported name is looked up in the family list again, so this relies on both coming from
  // the same set of names.
  for (const std::string& name : sjis.names) EXPECT_EQ(FindFamily(name.c_str())->lfCharSet, win::SHIFTJIS_CHARSET);
}
