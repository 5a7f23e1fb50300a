/*
 * Loads, creates, swaps and draws picture objects, then checks the outcome through return values,
 * the shared DrawObjectTable, surface pixels and the texts of the message boxes. Numbers handed
 * out start at 4, and an entry whose name is empty counts as free. The colour key setting is also
 * shared state: a load applies the setting in force at that moment, so the order of key calls and
 * loads matters. Drawing goes to ScreenState.BackBuffer, where single pixels are read back.
 */
#include <gtest/gtest.h>

#include "display/display_fixture.h"
#include "win/resources.h"

using displaytest::BoxTexts;
using displaytest::DisplayTest;

namespace {

// Both values read the same with red and blue exchanged, so checks that use them do not depend on
// channel order.
constexpr uint32_t Magenta = 0xFF00FF, White = 0xFFFFFF;

class Objects : public DisplayTest {};

TEST_F(Objects, NamesUpToThirtyCharactersLoad) {
  Name("x");
  // The full name is the folder, one separator, the run of 'a' and the four characters of ".bmp".
  // A folder of 10 characters gives 15 letters: 10 + 1 + 15 + 4 = 30. The subtraction is unsigned,
  // so the folder may take at most 25 characters.
  const std::string file = std::string(30 - folder_.size() - 1 - 4, 'a') + ".bmp";
  WriteBmp(file, 2, 2, {0, White, White, 0});
  const std::string thirty = Name(file);
  ASSERT_EQ(thirty.size(), 30u);
  EXPECT_EQ(omDraw::LoadObject(thirty.c_str(), 2), 4);
  EXPECT_STREQ(DrawObjectTable[4].name, thirty.c_str());
  EXPECT_EQ(DrawObjectTable[4].width, 2);
  const std::string longer = thirty + "x";
  EXPECT_EQ(omDraw::LoadObject(longer.c_str(), 2), 0);
  EXPECT_EQ(BoxTexts().at(0), "omDraw::LoadObject : ファイル名またはリソース名が長すぎます");
  EXPECT_EQ(DrawObjectTable[5].name[0], '\0');
  // A name that is too long is refused before entry 4 is touched, so the old picture survives. A
  // swap whose file cannot be read empties the entry instead.
  EXPECT_EQ(omDraw::SwapObject(longer.c_str(), 4, 2), 0);
  EXPECT_EQ(BoxTexts().at(1), "omDraw::SwapObject : ファイル名またはリソース名が長すぎます");
  EXPECT_STREQ(DrawObjectTable[4].name, thirty.c_str());
}

TEST_F(Objects, TableFullAndLowestFreeEntry) {
  for (int32_t i = 4; i < DrawObjectCount; ++i) ASSERT_EQ(omDraw::CreateObject(2, 2, 1), i);
  EXPECT_STREQ(DrawObjectTable[4].name, "*");
  EXPECT_EQ(omDraw::CreateObject(2, 2, 1), 0);
  // The message concerns the number of objects, not the file, because a free entry is looked for
  // before the picture is read.
  EXPECT_EQ(omDraw::LoadObject("x.bmp", 2), 0);
  ASSERT_EQ(BoxTexts().size(), 2u);
  EXPECT_EQ(BoxTexts()[0], "omDraw::CreateObject : オブジェクト数が多過ぎます");
  EXPECT_EQ(BoxTexts()[1], "omDraw::LoadObject : オブジェクト数が多過ぎます");
  // Two gaps are opened so that the next creation shows which one is taken: 100, the lower.
  omDraw::ReleaseObject(100);
  omDraw::ReleaseObject(200);
  EXPECT_EQ(omDraw::CreateObject(3, 3, 2), 100);
}

TEST_F(Objects, MissingPictureIsReportedAndTheEntryFreed) {
  EXPECT_EQ(omDraw::LoadObject("nothing.bmp", 2), 0);
  EXPECT_EQ(BoxTexts().at(0), "omDraw::LoadObject : BMPファイルを読み込めません");
  EXPECT_EQ(DrawObjectTable[4].name[0], '\0');
  EXPECT_EQ(DrawObjectTable[4].surface, nullptr);
  // A truncated file is refused the same way.
  testgame::WriteFile(Host("cut.bmp"), displaytest::Bmp24(8, 8, std::vector<uint32_t>(64, White)).substr(0, 80));
  // With the usual 54 bytes of headers, a cut at 80 leaves 26 of the 192 pixel bytes.
  EXPECT_EQ(omDraw::LoadObject(Name("cut.bmp").c_str(), 2), 0);
  EXPECT_EQ(BoxTexts().at(1), "omDraw::LoadObject : BMPファイルを読み込めません");
}

TEST_F(Objects, ColourKeysFromAColourAndFromTheCorner) {
  // One pixel for each key under test plus one that neither key matches; magenta sits at (0, 0),
  // where the corner key is taken.
  WriteBmp("k.bmp", 3, 1, {Magenta, 0, White});
  const std::string name = Name("k.bmp");
  const int32_t plain = omDraw::LoadObject(name.c_str(), 2);
  ASSERT_GT(plain, 0) << "the set-up failed";
  // Changing the setting affects later loads only: the object already loaded keeps key 0, as
  // checked below.
  omDraw::SetKeyColor(Magenta);
  const int32_t magenta = omDraw::LoadObject(name.c_str(), 2);
  ASSERT_GT(magenta, 0) << "the set-up failed";
  omDraw::SetKeyFromCorner();
  const int32_t corner = omDraw::LoadObject(name.c_str(), 2);
  ASSERT_GT(corner, 0) << "the set-up failed";
  win::DDCOLORKEY key;
  DrawObjectTable[plain].surface->GetColorKey(win::DDCKEY_SRCBLT, &key);
  EXPECT_EQ(key.dwColorSpaceLowValue, 0u);
  EXPECT_EQ(DrawObjectTable[plain].colorKey, 0);
  DrawObjectTable[magenta].surface->GetColorKey(win::DDCKEY_SRCBLT, &key);
  // In 5-6-5 form red 255 becomes 31, green 0 and blue 31, which gives 0xF800 + 0x1F = 0xF81F. The
  // table keeps the 24-bit colour, while the surface holds this converted value.
  EXPECT_EQ(key.dwColorSpaceLowValue, 0xF81Fu);
  EXPECT_EQ(DrawObjectTable[magenta].colorKey, static_cast<int32_t>(Magenta));
  DrawObjectTable[corner].surface->GetColorKey(win::DDCKEY_SRCBLT, &key);
  EXPECT_EQ(key.dwColorSpaceLowValue, 0xF81Fu);
  // The table stores -1 rather than the colour found, so a reload knows to look at the corner
  // again.
  EXPECT_EQ(DrawObjectTable[corner].colorKey, -1);
  // Finding the key left the picture's corner pixel as it was.
  EXPECT_EQ(SurfacePixel(DrawObjectTable[magenta].surface, 0, 0), 0xF81Fu);

  // The fill value occurs nowhere in the picture, so a pixel that still holds it was skipped by
  // the key.
  ScreenState.BackBuffer->Blt(nullptr, nullptr, nullptr, win::DDBLT_COLORFILL | win::DDBLT_WAIT, [] {
    // Static storage keeps the structure alive after the lambda returns its address, and starts
    // its other fields at zero.
    static win::DDBLTFX fx;
    fx.dwFillColor = 0x1234;
    return &fx;
  }());
  omDraw::DrawKeyed(0, 0, magenta, 0, 0, 3, 1);
  EXPECT_EQ(BackPixel(0, 0), 0x1234u);  // magenta transparent
  EXPECT_EQ(BackPixel(1, 0), 0u);       // black drawn
  EXPECT_EQ(BackPixel(2, 0), 0xFFFFu);
  omDraw::DrawKeyed(0, 1, plain, 0, 0, 3, 1);
  EXPECT_EQ(BackPixel(0, 1), 0xF81Fu);
  EXPECT_EQ(BackPixel(1, 1), 0x1234u);  // black transparent
  omDraw::DrawOpaque(0, 2, plain, 0, 0, 3, 1);
  EXPECT_EQ(BackPixel(1, 2), 0u);

  EXPECT_EQ(omDraw::SetObjectKey(plain, White), win::DD_OK);
  EXPECT_EQ(DrawObjectTable[plain].colorKey, static_cast<int32_t>(White));
  // The key goes from the second object to the first, and only on the surface: the first object's
  // table entry still says magenta afterwards, so the two can differ.
  EXPECT_EQ(omDraw::CopyColorKey(magenta, plain), win::DD_OK);
  DrawObjectTable[magenta].surface->GetColorKey(win::DDCKEY_SRCBLT, &key);
  EXPECT_EQ(key.dwColorSpaceLowValue, 0xFFFFu);
  EXPECT_EQ(DrawObjectTable[magenta].colorKey, static_cast<int32_t>(Magenta));
}

TEST_F(Objects, KeyOnAThirtyTwoBitScreenIsTheWholeWord) {
  Start(32);
  WriteBmp("k.bmp", 2, 1, {0x123456, 0});
  omDraw::SetKeyFromCorner();
  const int32_t n = omDraw::LoadObject(Name("k.bmp").c_str(), 2);
  ASSERT_GT(n, 0) << "the set-up failed";
  win::DDCOLORKEY key;
  DrawObjectTable[n].surface->GetColorKey(win::DDCKEY_SRCBLT, &key);
  // At 32 bits nothing is packed; in 5-6-5 form the low bits of 0x123456 would be lost.
  EXPECT_EQ(key.dwColorSpaceLowValue, 0x123456u);
  EXPECT_EQ(SurfaceColorValue(DrawObjectTable[n].surface, 0xFF00FF), 0xFF00FFu);
}

TEST_F(Objects, KeyLookupRetriesABusyLock) {
  const int32_t n = omDraw::CreateObject(4, 4, 2);
  ASSERT_GT(n, 0) << "the set-up failed";
  plat::test::SetBusyLocks(3);
  const int32_t before = plat::test::LockCount(false);
  EXPECT_EQ(SurfaceColorValue(DrawObjectTable[n].surface, Magenta), 0xF81Fu);
  // Three busy attempts and the one that succeeds make four, since refused locks are counted too.
  EXPECT_EQ(plat::test::LockCount(false) - before, 4);
}

TEST_F(Objects, ResourceFallbackLoadsARegisteredBitmap) {
  const std::string file = displaytest::Bmp24(2, 1, {White, Magenta});
  // A bitmap resource has no 14-byte file header; its data begins at the info header.
  const std::string dib = file.substr(14);
  plat::RegisterResource(win::RT_BITMAP, "bmp\\res.bmp",
                         {reinterpret_cast<const uint8_t*>(dib.data()), dib.size()});
  const int32_t n = omDraw::LoadObject("bmp\\res.bmp", 2);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(DrawObjectTable[n].width, 2);
  EXPECT_EQ(SurfacePixel(DrawObjectTable[n].surface, 1, 0), 0xF81Fu);
  // The registration is removed while dib, whose bytes it was given, still exists, and later tests
  // do not find the name.
  plat::ClearResources();
}

TEST_F(Objects, SwapObjectKeepsTheNumberAndFillsAFreeEntry) {
  WriteBmp("a.bmp", 1, 1, {White});
  WriteBmp("b.bmp", 2, 3, std::vector<uint32_t>(6, Magenta));
  // A swap may name an empty entry, here 9 although 4 is free, and it returns 1 for success rather
  // than the object number.
  EXPECT_EQ(omDraw::SwapObject(Name("a.bmp").c_str(), 9, 2), 1);
  EXPECT_STREQ(DrawObjectTable[9].name, Name("a.bmp").c_str());
  EXPECT_EQ(omDraw::SwapObject(Name("b.bmp").c_str(), 9, 2), 1);
  EXPECT_EQ(DrawObjectTable[9].height, 3);
  EXPECT_EQ(SurfacePixel(DrawObjectTable[9].surface, 1, 2), 0xF81Fu);
  // By the time the read fails the former picture is gone, so the entry ends up free instead of
  // keeping b.bmp.
  EXPECT_EQ(omDraw::SwapObject(Name("none.bmp").c_str(), 9, 2), 0);
  EXPECT_EQ(DrawObjectTable[9].name[0], '\0');
  EXPECT_EQ(BoxTexts().at(0), "omDraw::SwapObject : BMPファイルを読み込めません");
}

TEST_F(Objects, LostSurfacesAreReloadedInPlace) {
  WriteBmp("a.bmp", 2, 1, {White, Magenta});
  omDraw::SetKeyFromCorner();
  const int32_t file = omDraw::LoadObject(Name("a.bmp").c_str(), 2);
  ASSERT_GT(file, 0) << "the set-up failed";
  // The setting now differs from the one a.bmp was loaded with, so a reload that used the current
  // setting would give key 0 instead of the white corner.
  omDraw::SetKeyColor(0);
  const int32_t blank = omDraw::CreateObject(4, 4, 2);
  ASSERT_GT(blank, 0) << "the set-up failed";
  plat::test::LoseSurfaces();
  // The draw that meets the loss still returns the error, yet it brings back every surface checked
  // below, including the blank object it was not drawing. The caller loses this one draw and need
  // not reload anything.
  EXPECT_EQ(omDraw::DrawOpaque(0, 0, file, 0, 0, 2, 1), win::DDERR_SURFACELOST);
  EXPECT_EQ(DrawObjectTable[file].surface->IsLost(), win::DD_OK);
  EXPECT_EQ(DrawObjectTable[blank].surface->IsLost(), win::DD_OK);
  EXPECT_EQ(ScreenState.BackBuffer->IsLost(), win::DD_OK);
  EXPECT_STREQ(DrawObjectTable[file].name, Name("a.bmp").c_str());
  EXPECT_EQ(DrawObjectTable[file].colorKey, -1);
  win::DDCOLORKEY key;
  DrawObjectTable[file].surface->GetColorKey(win::DDCKEY_SRCBLT, &key);
  EXPECT_EQ(key.dwColorSpaceLowValue, 0xFFFFu);  // the corner again
  // The next frame draws normally.
  EXPECT_EQ(omDraw::DrawOpaque(0, 0, file, 0, 0, 2, 1), win::DD_OK);
  EXPECT_EQ(BackPixel(1, 0), 0xF81Fu);
}

TEST_F(Objects, BlitsRefuseBadObjectsAndSourceRectangles) {
  // A number outside the table and a number whose entry is empty, such as 77, give the same error.
  EXPECT_EQ(omDraw::DrawKeyed(0, 0, -1, 0, 0, 1, 1), win::DDERR_INVALIDOBJECT);
  EXPECT_EQ(omDraw::DrawKeyed(0, 0, 512, 0, 0, 1, 1), win::DDERR_INVALIDOBJECT);
  EXPECT_EQ(omDraw::DrawKeyed(0, 0, 77, 0, 0, 1, 1), win::DDERR_INVALIDOBJECT);
  const int32_t n = omDraw::CreateObject(10, 10, 2);
  // The last four numbers are left, top, right and bottom: a right edge of 11 passes the width of
  // 10. Source rectangles are refused whole, not trimmed to the object.
  EXPECT_EQ(omDraw::DrawOpaque(0, 0, n, 0, 0, 11, 10), win::DDERR_INVALIDRECT);
  EXPECT_EQ(omDraw::DrawOpaque(0, 0, n, -1, 0, 5, 5), win::DDERR_INVALIDRECT);
  EXPECT_EQ(omDraw::ClearObject(300), win::DDERR_INVALIDOBJECT);
}

}  // namespace
