/*
 * Runs the omDraw blits, fills, pack files, screenshots and GDI calls on the test display and
 * checks them by reading back pixels, file bytes and message boxes. A test stays on the fixture's
 * 16-bit screen or calls Start to choose the depth and whether rows are padded. Pack tests build
 * their input with PackEntry, write it to disk and name it with SetPackFile before they load from
 * it. Objects, the clip rectangle and the message boxes carry over from call to call, so many
 * expected object numbers and box positions depend on the order of the calls before them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <utility>

#include "display/display_fixture.h"

using displaytest::BoxTexts;
using displaytest::DisplayTest;

namespace {

class Blits : public DisplayTest {
 protected:
  // A 30 × 30 object whose pixel (x, y) holds 0x0800 + x (never the black key).
  int32_t Tile() {
    const int32_t n = omDraw::CreateObject(30, 30, 2);
    if (n <= 0) return n;  // the caller's ASSERT stops the test
    for (int32_t y = 0; y < 30; ++y)
      for (int32_t x = 0; x < 30; ++x) SetSurfacePixel(DrawObjectTable[n].surface, x, y, 0x0800u + x);
    return n;
  }
};

// The tile's pixel value tells which source column landed where. Its rows are all alike, so
// vertical clipping shows only in where the drawing ends.
TEST_F(Blits, ClippingAtAllFourEdges) {
  for (bool padded : {false, true}) {
    Start(16, padded);
    const int32_t t = Tile();
    ASSERT_GT(t, 0) << "the set-up failed";
    omDraw::ClearScreen();
    // Columns 620 to 639 have room for 20 of the 30 source columns, so the last visible one is
    // column 19.
    EXPECT_EQ(omDraw::DrawKeyed(620, 10, t, 0, 0, 30, 30), win::DD_OK);
    EXPECT_EQ(BackPixel(620, 10), 0x0800u);
    EXPECT_EQ(BackPixel(639, 39), 0x0800u + 19);
    EXPECT_EQ(omDraw::DrawKeyed(640, 10, t, 0, 0, 30, 30), win::DD_OK);  // empty rectangle
    EXPECT_EQ(omDraw::DrawKeyed(700, 10, t, 0, 0, 30, 30), win::DD_OK);  // inverted: nothing called
    // The ten columns left of the screen are skipped in the source too: screen column 0 shows
    // source column 10, column 19 shows 29, and column 20 stays clear.
    EXPECT_EQ(omDraw::DrawKeyed(-10, 0, t, 0, 0, 30, 30), win::DD_OK);
    EXPECT_EQ(BackPixel(0, 0), 0x0800u + 10);
    EXPECT_EQ(BackPixel(19, 29), 0x0800u + 29);
    EXPECT_EQ(BackPixel(20, 0), 0u);
    EXPECT_EQ(omDraw::DrawOpaque(100, 470, t, 0, 0, 30, 30), win::DD_OK);
    EXPECT_EQ(BackPixel(100, 479), 0x0800u);
    // Source rows 25 to 29 land on screen rows 0 to 4, which leaves row 5 untouched.
    EXPECT_EQ(omDraw::DrawOpaque(200, -25, t, 0, 0, 30, 30), win::DD_OK);
    EXPECT_EQ(BackPixel(200, 4), 0x0800u);
    EXPECT_EQ(BackPixel(200, 5), 0u);
    // A smaller clip rectangle is honoured by the object-to-object blits too.
    const int32_t d = omDraw::CreateObject(30, 30, 2);
    ASSERT_GT(d, 0) << "the set-up failed";
    omDraw::ClearObject(d);
    // Set last, because it would cut the screen draws above as well. Right and bottom are
    // exclusive: columns 5 to 9 are drawn, 4 and 10 are not. The next pass draws near the screen
    // edges again and so counts on Start to restore the full clip.
    omDraw::SetClipRect(5, 5, 10, 10);
    EXPECT_EQ(omDraw::DrawOpaqueToObject(d, 0, 0, t, 0, 0, 30, 30), win::DD_OK);
    EXPECT_EQ(SurfacePixel(DrawObjectTable[d].surface, 5, 5), 0x0805u);
    EXPECT_EQ(SurfacePixel(DrawObjectTable[d].surface, 4, 5), 0u);
    EXPECT_EQ(SurfacePixel(DrawObjectTable[d].surface, 10, 5), 0u);
  }
}

TEST_F(Blits, FillsAndFrameRect) {
  EXPECT_EQ(omDraw::FillScreenWhite(), win::DD_OK);
  EXPECT_EQ(BackPixel(639, 479), 0xFFFFu);
  // The frame is black, one pixel wide and lies inside the rectangle. Right and bottom are
  // exclusive, so its last row and column are 19 and pixel 20 stays white.
  EXPECT_EQ(omDraw::FrameRect(10, 10, 20, 20), win::DD_OK);
  for (int32_t i = 10; i < 20; ++i) {
    EXPECT_EQ(BackPixel(i, 10), 0u);
    EXPECT_EQ(BackPixel(i, 19), 0u);
    EXPECT_EQ(BackPixel(10, i), 0u);
    EXPECT_EQ(BackPixel(19, i), 0u);
  }
  EXPECT_EQ(BackPixel(11, 11), 0xFFFFu);
  EXPECT_EQ(BackPixel(20, 15), 0xFFFFu);
  EXPECT_EQ(omDraw::FillRect(0, 0, 2, 1, 0x1234), win::DD_OK);
  EXPECT_EQ(BackPixel(1, 0), 0x1234u);
  EXPECT_EQ(omDraw::ClearRect(0, 0, 1, 1), win::DD_OK);
  EXPECT_EQ(BackPixel(0, 0), 0u);
  // 641 is one past the right edge, and the whole call is refused.
  EXPECT_EQ(omDraw::FillRect(630, 0, 641, 10, 1), win::DDERR_INVALIDRECT);  // fills are not clipped
  EXPECT_EQ(omDraw::ClearRect(-1, 0, 5, 5), win::DDERR_INVALIDRECT);
}

TEST_F(Blits, TintRectHalvesTowardsTheColour) {
  omDraw::FillScreenWhite();
  EXPECT_EQ(omDraw::TintRect(0, 0, 2, 1, 0), 1);
  // White is 31, 63, 31 in 5-6-5. Halved and rounded down it is 15, 31, 15, which packs to 0x7BEF;
  // half of black adds nothing.
  EXPECT_EQ(BackPixel(0, 0), 0x7BEFu);
  EXPECT_EQ(BackPixel(2, 0), 0xFFFFu);
  omDraw::ClearScreen();
  EXPECT_EQ(omDraw::TintRect(0, 0, 1, 1, static_cast<uint16_t>(ScreenState.WhitePixel)), 1);
  EXPECT_EQ(BackPixel(0, 0), 0x7BEFu);
  omDraw::SetClipRect(100, 100, 200, 200);
  EXPECT_EQ(omDraw::TintRect(300, 300, 400, 400, 0), 1);  // clipped away
  // The next lock fails. The rectangle after it lies inside the clip, since one that is clipped
  // away returns 1 as above.
  plat::test::FailDisplayCall(plat::test::DisplayCall::Lock);
  EXPECT_EQ(omDraw::TintRect(100, 100, 110, 110, 0), 0);
  // Mid-range channels on both sides, distinct per channel: each channel halves and adds on its own.
  omDraw::SetClipRect(0, 0, 640, 480);
  const uint16_t pixel = (21 << 11) | (40 << 5) | 9, colour = (6 << 11) | (17 << 5) | 26;
  omDraw::FillRect(0, 0, 1, 1, pixel);
  EXPECT_EQ(omDraw::TintRect(0, 0, 1, 1, colour), 1);
  // Works out to 13, 28 and 17. Red 21 is odd, so shifting the whole word without masking would
  // push its low bit into the top of green.
  EXPECT_EQ(BackPixel(0, 0), static_cast<uint32_t>(((21 / 2 + 6 / 2) << 11) | ((40 / 2 + 17 / 2) << 5) | (9 / 2 + 26 / 2)));
}

// Pack bytes: header, name, pixels.
std::string PackEntry(uint16_t w, uint16_t h, const std::string& name, const std::vector<uint16_t>& px) {
  std::string s;
  s += static_cast<char>(w & 0xFF);
  s += static_cast<char>(w >> 8);
  s += static_cast<char>(h & 0xFF);
  s += static_cast<char>(h >> 8);
  s += name;
  s += '\0';
  // The pixels are written as given and not checked against w × h, which lets tests build entries
  // that claim more than they hold.
  for (uint16_t v : px) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
  }
  return s;
}

TEST_F(Blits, ConvertWritesTheExactPackBytes) {
  // Convert refuses a 16-bit screen, so this test needs the deeper one.
  Start(32);
  Name("p");
  std::filesystem::create_directories(folderHost_ + "/pics");
  testgame::WriteFile(folderHost_ + "/pics/two.bmp", displaytest::Bmp24(2, 1, {0x000000, 0xFFFFFF}));
  // Packs hold 5 bits a channel. 0x040207 would drop to 0, the transparent black, so it is stored
  // as 0x0001 instead. 0x080000 keeps a red of 1, which is 0x0400.
  testgame::WriteFile(folderHost_ + "/pics/odd.bmp", displaytest::Bmp24(2, 1, {0x040207, 0x080000}));
  EXPECT_EQ(omDraw::Convert(Name("p.pak").c_str(), (folder_ + "\\pics").c_str(), 1), 1);
  const std::string bytes = testgame::ReadFile(Host("p.pak"));
  const std::string two = PackEntry(2, 1, "TWO.BMP", {0x0000, 0x7FFF});
  const std::string odd = PackEntry(2, 1, "ODD.BMP", {0x0001, 0x0400});
  // The order in which a folder lists its files is not fixed, so both orders pass.
  EXPECT_TRUE(bytes == two + odd || bytes == odd + two) << ::testing::PrintToString(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  EXPECT_EQ(two.substr(0, 4), std::string("\x02\x00\x01\x00", 4));
  // Converting again with delete-first gives the same file, without it the file grows.
  EXPECT_EQ(omDraw::Convert(Name("p.pak").c_str(), (folder_ + "\\pics").c_str(), 0), 1);
  EXPECT_EQ(testgame::ReadFile(Host("p.pak")).size(), 2 * bytes.size());
}

TEST_F(Blits, EntryNamesWithDoubleByteCharactersKeepTheirWholeName) {
  Start(32);
  // "ソ" is 0x83 0x5C in the program's code page: its second byte is no folder separator.
  const std::string host(reinterpret_cast<const char*>(u8"ソ表.BMP"));
  testgame::WriteFile(Host(host), displaytest::Bmp24(1, 1, {0xFFFFFF}));
  omDraw::AppendToPack(Name("j.pak").c_str(), Name("ソ表.BMP").c_str());
  // A byte-wise search for the last backslash would stop inside the first character and store a
  // name without its beginning.
  EXPECT_EQ(testgame::ReadFile(Host("j.pak")), PackEntry(1, 1, "ソ表.BMP", {0x7FFF}));
  omDraw::SetPackFile(Name("j.pak").c_str());
  EXPECT_NE(omDraw::LoadPack("ソ表.bmp", 2), 0);
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(Blits, ConvertRefusesASixteenBitDesktop) {
  EXPECT_EQ(omDraw::Convert(Name("p.pak").c_str(), "", 1), 0);
  EXPECT_EQ(BoxTexts().at(0), "omDraw::Convert : 画面をフルカラーにして下さい");
  // The refusal has to come before the pack file is created.
  EXPECT_FALSE(std::filesystem::exists(Host("p.pak")));
}

TEST_F(Blits, LoadPackConvertsPixelsAndFindsUpperCasedNames) {
  // The first entry has to be stepped over to reach TITLE.BMP. The last one is stored in lower
  // case, and as the wanted name is upper-cased before comparing, it is never found.
  const std::string pack = PackEntry(1, 1, "skip.bmp", {0x1111}) + PackEntry(3, 1, "TITLE.BMP", {0x7FFF, 0x0001, 0}) +
                           PackEntry(1, 1, "lower.bmp", {0});
  testgame::WriteFile(Host("a.pak"), pack);
  EXPECT_EQ(omDraw::LoadPack("title.bmp", 2), 0);
  EXPECT_EQ(BoxTexts().at(0), "omDraw::LoadPack : パックファイル名が指定されていません");
  omDraw::SetPackFile(Name("missing.pak").c_str());
  EXPECT_EQ(omDraw::LoadPack("title.bmp", 2), 0);
  EXPECT_EQ(BoxTexts().at(1), "omDraw::LoadPack : パックファイルが見つかりません") << "named, but not there";
  omDraw::SetPackFile(Name("a.pak").c_str());
  const int32_t n = omDraw::LoadPack("title.bmp", 2);
  // Objects 0 to 3 belong to the display itself, so 4 is the first free number.
  ASSERT_EQ(n, 4);
  EXPECT_STREQ(DrawObjectTable[n].name, "TITLE.BMP");
  EXPECT_EQ(DrawObjectTable[n].fromPack, 1);
  EXPECT_EQ(DrawObjectTable[n].width, 3);
  // White 0x7FFF has a green of 31, which becomes 62 on the 6-bit channel: the low green bit stays
  // clear, giving 0xFFDF and not 0xFFFF.
  EXPECT_EQ(SurfacePixel(DrawObjectTable[n].surface, 0, 0), 0xFFDFu);
  EXPECT_EQ(SurfacePixel(DrawObjectTable[n].surface, 1, 0), 0x0001u);
  // Black is transparent, the near-black 0x0001 is drawn.
  omDraw::FillScreenWhite();
  omDraw::DrawKeyed(0, 0, n, 0, 0, 3, 1);
  EXPECT_EQ(BackPixel(1, 0), 0x0001u);
  EXPECT_EQ(BackPixel(2, 0), 0xFFFFu);
  EXPECT_EQ(omDraw::LoadPack("lower.bmp", 2), 0);
  EXPECT_EQ(BoxTexts().at(2), "omDraw::LoadPack : BMPファイルを読み込めません");
  // Entry 4 is taken, so a temporary copy would go to 5. The empty name there shows that nothing
  // was left behind.
  EXPECT_EQ(omDraw::SwapPack("TITLE.BMP", 7, 2), 7);
  EXPECT_EQ(DrawObjectTable[5].name[0], '\0');
  // Lost pack objects come back from the pack.
  plat::test::LoseSurfaces();
  // Drawing notices the lost surface and reloads it, so the pixel is checked only after this call.
  omDraw::DrawKeyed(0, 0, 7, 0, 0, 3, 1);
  EXPECT_EQ(SurfacePixel(DrawObjectTable[7].surface, 0, 0), 0xFFDFu);
  EXPECT_EQ(DrawObjectTable[7].fromPack, 1);
}

TEST_F(Blits, PackPicturesKeepTheirColoursOnAThirtyTwoBitScreen) {
  Start(32);
  testgame::WriteFile(Host("w.pak"), PackEntry(4, 1, "W.BMP", {0x7FFF, 0x0001, 0x4210, 0}));
  omDraw::SetPackFile(Name("w.pak").c_str());
  const int32_t n = omDraw::LoadPack("w.bmp", 2);
  ASSERT_NE(n, 0);
  win::IDirectDrawSurface* s = DrawObjectTable[n].surface;
  EXPECT_EQ(SurfacePixel(s, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(SurfacePixel(s, 1, 0), 0x000008u);  // near-black is not the black key
  // 5-bit channels widen by repeating their top bits below: 16 becomes 128 + 4 = 0x84, 31 becomes
  // 255, and the 1 above becomes 8.
  EXPECT_EQ(SurfacePixel(s, 2, 0), 0x848484u);
  EXPECT_EQ(SurfacePixel(s, 3, 0), 0u);
}

// Rows padded beyond width × bytes: every path that locks a surface steps by its pitch.
TEST_F(Blits, LockedPathsStepByThePitch) {
  Start(16, true);
  // Four different colours, so a row read or written at the wrong offset shows in the second row.
  testgame::WriteFile(Host("p.pak"), PackEntry(2, 2, "P.BMP", {0x7C00, 0x03E0, 0x001F, 0x7FFF}));
  omDraw::SetPackFile(Name("p.pak").c_str());
  const int32_t n = omDraw::LoadPack("p.bmp", 2);
  ASSERT_NE(n, 0);
  EXPECT_EQ(SurfacePixel(DrawObjectTable[n].surface, 0, 1), 0x001Fu);
  EXPECT_EQ(SurfacePixel(DrawObjectTable[n].surface, 1, 1), 0xFFDFu);
  omDraw::ClearScreen();
  omDraw::FillRect(0, 1, 4, 2, 0xFFFF);
  // Only row 1 was white, so it turns grey while row 0 stays black; mixed-up rows would show in
  // either check.
  EXPECT_EQ(omDraw::TintRect(0, 0, 4, 2, 0), 1);
  EXPECT_EQ(BackPixel(0, 0), 0u);
  EXPECT_EQ(BackPixel(3, 1), 0x7BEFu);
}

TEST_F(Blits, SwapPackIntoTheLowestFreeEntry) {
  testgame::WriteFile(Host("s.pak"), PackEntry(2, 1, "A.BMP", {0x7C00, 0x001F}));
  omDraw::SetPackFile(Name("s.pak").c_str());
  // Entry 4 is the lowest free one: the temporary copy must not take it from under the target.
  EXPECT_EQ(omDraw::SwapPack("a.bmp", 4, 2), 4);
  EXPECT_STREQ(DrawObjectTable[4].name, "A.BMP");
  ASSERT_NE(DrawObjectTable[4].surface, nullptr);
  EXPECT_EQ(SurfacePixel(DrawObjectTable[4].surface, 0, 0), 0xF800u);
  EXPECT_EQ(DrawObjectTable[5].name[0], '\0');
  // A temporary surface that was not released would make this 8.
  EXPECT_EQ(plat::test::LiveSurfaceCount(), 2 + 4 + 1);  // primary, back buffer, internal objects, entry 4
  // Object 0 is a number like any other: it is replaced, no new object is made.
  EXPECT_EQ(omDraw::SwapPack("a.bmp", 0, 2), 0);
  EXPECT_STREQ(DrawObjectTable[0].name, "A.BMP");
  EXPECT_EQ(DrawObjectTable[0].width, 2);
  EXPECT_EQ(DrawObjectTable[5].name[0], '\0');
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(Blits, PackEntriesThatClaimMoreThanTheFileHoldsFail) {
  // Claims 100 × 100 pixels, 20000 bytes, but only 6 follow.
  const std::string entry = PackEntry(100, 100, "BIG.BMP", {1, 2, 3});
  // The loader has to get past a 300-character name to find the entry behind it.
  std::string longName = PackEntry(1, 1, std::string(300, 'A'), {0}) + PackEntry(1, 1, "OK.BMP", {0x7C00});
  testgame::WriteFile(Host("bad.pak"), entry);
  testgame::WriteFile(Host("long.pak"), longName);
  omDraw::SetPackFile(Name("bad.pak").c_str());
  EXPECT_EQ(omDraw::LoadPack("big.bmp", 2), 0);
  EXPECT_EQ(BoxTexts().at(0), "omDraw::LoadPack : BMPファイルを読み込めません");
  // The failed load gives its table entry back, so the next load gets number 4.
  EXPECT_EQ(DrawObjectTable[4].name[0], '\0');
  omDraw::SetPackFile(Name("long.pak").c_str());
  EXPECT_EQ(omDraw::LoadPack("ok.bmp", 2), 4);
  EXPECT_EQ(SurfacePixel(DrawObjectTable[4].surface, 0, 0), 0xF800u);
  omDraw::SetPackFile(std::string(300, 'x').c_str());
  // A path that is too long clears the setting; it is neither cut short nor replaced by the
  // earlier pack.
  EXPECT_EQ(PackPath[0], '\0');
}

TEST_F(Blits, AnEmptyPackEntryFailsWhereItsSurfaceIsMade) {
  // Both entries consist of header and name alone. Reaching the second one means stepping over
  // zero bytes of pixels.
  testgame::WriteFile(Host("empty.pak"), PackEntry(0, 5, "W0.BMP", {}) + PackEntry(4, 0, "H0.BMP", {}));
  omDraw::SetPackFile(Name("empty.pak").c_str());
  for (const char* name : {"w0.bmp", "h0.bmp"}) {
    plat::test::ClearMessageBoxes();
    EXPECT_EQ(omDraw::LoadPack(name, 2), 0) << name;
    // Exactly one box: CreateObject has already reported the failure, and LoadPack adds no message
    // of its own.
    ASSERT_EQ(BoxTexts().size(), 1u) << name;
    EXPECT_EQ(BoxTexts()[0], "omDraw::CreateObject : スプライトを作成できません") << name;
    plat::test::ClearMessageBoxes();
    const int32_t object = omDraw::CreateObject(2, 2, 2);
    ASSERT_GT(object, 0);
    EXPECT_EQ(omDraw::SwapPack(name, object, 2), 0) << name;
    ASSERT_EQ(BoxTexts().size(), 1u) << name;
    EXPECT_EQ(BoxTexts()[0], "omDraw::CreateObject : スプライトを作成できません") << name;
    omDraw::ReleaseObject(object);
  }
}

TEST_F(Blits, SaveScreenWritesTheExactBmp) {
  struct Case {
    int32_t bits, width;
    // What a full channel becomes in the file: 31 is shifted up to 0xF8 on a 16-bit screen, while
    // 32 bits give 0xFF.
    uint8_t white;
    bool padded;
  };
  // The widths cover different row padding: 640 needs none (1920 bytes), 641 needs one byte (1923
  // to 1924) and 3 needs three (9 to 12).
  for (const Case c : {Case{16, 640, 0xF8, false}, Case{16, 641, 0xF8, false}, Case{32, 3, 0xFF, false},
                       Case{16, 3, 0xF8, true}, Case{32, 3, 0xFF, true}}) {
    Start(c.bits, c.padded);
    omDraw::FillScreenWhite();
    omDraw::FillRect(0, 1, 1, 2, 0);  // row 1, column 0 black
    // Row 1, column 2: red 0xA8, green 0x30, blue 0x18 (distinct, so a swapped or shifted channel shows).
    ASSERT_EQ(omDraw::PutPixel(2, 1, 0x001830A8), win::DD_OK);
    ASSERT_EQ(omDraw::SaveScreen(Name("s.bmp").c_str(), c.width, 2), 1);
    const std::string f = testgame::ReadFile(Host("s.bmp"));
    const uint32_t row = (static_cast<uint32_t>(c.width) * 3 + 3) / 4 * 4;
    // 14 bytes of file header, 40 of info header and 4 zero bytes come before the pixels.
    ASSERT_EQ(f.size(), 58 + row * 2);
    // Each byte passes through uint8_t because a signed char of 0x80 or more would spread ones
    // over the higher bytes.
    auto u32 = [&](size_t at) {
      return static_cast<uint32_t>(static_cast<uint8_t>(f[at])) | static_cast<uint8_t>(f[at + 1]) << 8 |
             static_cast<uint8_t>(f[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(f[at + 3])) << 24;
    };
    EXPECT_EQ(f.substr(0, 2), "BM");
    EXPECT_EQ(u32(2), f.size());
    EXPECT_EQ(u32(10), 58u);
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(u32(18), static_cast<uint32_t>(c.width));
    EXPECT_EQ(u32(22), 2u);
    // Two 16-bit fields read at once: one plane in the low half, 24 bits a pixel in the high half.
    EXPECT_EQ(u32(26), 1u | (24u << 16));
    EXPECT_EQ(u32(34), row * 2);
    EXPECT_EQ(u32(38), 2834u);
    EXPECT_EQ(u32(42), 2834u);
    EXPECT_EQ(u32(54), 0u);
    // First stored row is the bottom row: its first pixel is black.
    EXPECT_EQ(f.substr(58, 3), std::string(3, '\0'));
    EXPECT_EQ(static_cast<uint8_t>(f[61]), c.white);
    EXPECT_EQ(static_cast<uint8_t>(f[58 + row]), c.white);
    EXPECT_EQ(f.substr(64, 3), "\x18\x30\xA8") << c.bits << " bits: stored blue, green, red";
    if (c.width == 641) {
      // The last byte of the first stored row is padding and has to be zero, not leftover memory.
      EXPECT_EQ(f[58 + row - 1], '\0');
    }
  }
  EXPECT_EQ(std::string(921658, 'x').size(), 58u + 1920u * 480u);
}

TEST_F(Blits, SaveScreenOfAnEmptyRegionWritesTheHeaderAlone) {
  for (const auto& [width, height] : {std::pair{0, 2}, std::pair{3, 0}}) {
    // Removed first, so the file read below can only come from this call.
    std::filesystem::remove(Host("e.bmp"));
    ASSERT_EQ(omDraw::SaveScreen(Name("e.bmp").c_str(), width, height), 1) << width << "x" << height;
    const std::string f = testgame::ReadFile(Host("e.bmp"));
    ASSERT_EQ(f.size(), 58u) << width << "x" << height;
    EXPECT_EQ(f.substr(0, 2), "BM");
    EXPECT_EQ(static_cast<uint8_t>(f[2]), 58);
    EXPECT_EQ(static_cast<uint8_t>(f[18]), width);
    EXPECT_EQ(static_cast<uint8_t>(f[22]), height);
  }
  std::filesystem::remove(Host("e.bmp"));
  // A negative size is refused before a file is created, whereas an empty region counts as
  // success.
  EXPECT_EQ(omDraw::SaveScreen(Name("e.bmp").c_str(), -1, 2), 0);
  EXPECT_FALSE(std::filesystem::exists(Host("e.bmp")));
}

TEST_F(Blits, GdiDrawingReportsAContextThatCouldNotBeHad) {
  const win::POINT points[4] = {{1, 1}, {20, 1}, {20, 20}, {1, 20}};
  using Draw = std::function<int32_t()>;
  // Kept as callables because each one runs three times: normally, with GetDC failing, and once
  // more.
  const std::pair<const char*, Draw> draws[] = {
      {"PutPixel", [] { return omDraw::PutPixel(5, 5, 0xFFFFFF); }},
      {"InvertBox", [] { return omDraw::InvertBox(0, 0, 10, 10); }},
      {"DrawLine", [] { return omDraw::DrawLine(0, 0, 10, 10, 0xFFFFFF, 1); }},
      {"DrawPolygon", [&] { return omDraw::DrawPolygon(points, 4, 0xFFFFFF, 0, 1, 1); }},
      {"DrawBezier", [&] { return omDraw::DrawBezier(points, 4, 0xFFFFFF, 1); }},
  };
  for (const auto& [name, draw] : draws) {
    omDraw::ClearScreen();
    EXPECT_EQ(draw(), win::DD_OK) << name;
    // Wipes the successful drawing, so a pixel at (5, 5) could only come from the failing call.
    omDraw::ClearScreen();
    plat::test::FailDisplayCall(plat::test::DisplayCall::GetDC);
    EXPECT_NE(draw(), win::DD_OK) << name << ": a failed GetDC is no success";
    EXPECT_EQ(BackPixel(5, 5), 0u) << name << " drew without a context";
    // The forced failure is used up by one call, and the drawing function must not have kept any
    // state from it.
    EXPECT_EQ(draw(), win::DD_OK) << name << ": the next call works again";
  }
}

TEST_F(Blits, SharedGdiContextIsGivenBackOnce) {
  win::HDC dc = omDraw::BeginGdi();
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(omDraw::ClearScreen(), win::DDERR_SURFACEBUSY);  // GDI holds the back buffer
  // Calls are not counted: one EndGdi gives the context back however often BeginGdi was called,
  // and a second one fails.
  EXPECT_EQ(omDraw::BeginGdi(), dc);                         // a second call keeps the same context
  win::SetPixel(dc, 5, 5, 0xFFFFFF);
  EXPECT_EQ(omDraw::EndGdi(), win::DD_OK);
  // Read after EndGdi, since the back buffer is busy while GDI holds it.
  EXPECT_EQ(BackPixel(5, 5), 0xFFFFu);
  EXPECT_EQ(omDraw::ClearScreen(), win::DD_OK);
  EXPECT_NE(omDraw::EndGdi(), win::DD_OK);  // nothing left to give back
}

TEST_F(Blits, GrabScreenCopiesIntoTheScreenObject) {
  omDraw::FillRect(10, 10, 20, 20, 0x5555);
  // The grabbed rectangle lands at the object's origin: screen (10, 10) becomes (0, 0) and (19,
  // 19) becomes (9, 9).
  EXPECT_EQ(omDraw::GrabScreen(1, 10, 10, 20, 20), win::DD_OK);
  EXPECT_EQ(SurfacePixel(DrawObjectTable[1].surface, 0, 0), 0x5555u);
  EXPECT_EQ(SurfacePixel(DrawObjectTable[1].surface, 9, 9), 0x5555u);
}

}  // namespace
