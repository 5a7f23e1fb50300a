/*
 * Loads BMP files through LoadImageA and checks the decoded pixels, then checks the drawing calls
 * on the display's back surface. The first tests run over a picture suite in the test data; the
 * later ones write their own files byte by byte into a temporary directory, so header fields can
 * be set to values that must be accepted or refused. A refused file shows as a null handle, and an
 * accepted one is read through the pixel pointer of its BITMAP. The Gdi tests use the display
 * fixture and compare raw pixel values, so their numbers depend on the colour depth.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "display/display_fixture.h"
#include "support/dirs.h"

using displaytest::DisplayTest;

namespace {

namespace fs = std::filesystem;

// The host path is turned into a Windows one first. Zero for both sizes asks for the picture's own
// size. The caller gets a bitmap handle to delete, or null when the file is refused.
win::HGDIOBJ LoadFile(const fs::path& p) {
  return win::LoadImageA(nullptr, plat::ToWindowsPath(p.string()).c_str(), win::IMAGE_BITMAP, 0, 0,
                         win::LR_LOADFROMFILE | win::LR_CREATEDIBSECTION);
}

TEST(BmpCorpus, GoodFilesLoadAndMatchTheTrueColourPicture) {
  plat::test::Reset();
  const fs::path dir = fs::path(testgame::TestdataDir()) / "bmpsuite";
  win::HGDIOBJ reference = LoadFile(dir / "g" / "rgb24.bmp");
  ASSERT_NE(reference, nullptr);
  win::BITMAP ref;
  win::GetObjectA(reference, sizeof ref, &ref);
  // Decoded pixels are read as 32-bit values whatever the depth of the file, which lets files of
  // different depths be compared directly.
  const auto* refPx = static_cast<const uint32_t*>(ref.bmBits);
  for (const auto& e : fs::directory_iterator(dir / "g")) {
    win::HGDIOBJ b = LoadFile(e.path());
    ASSERT_NE(b, nullptr) << e.path();
    win::BITMAP bm;
    ASSERT_EQ(win::GetObjectA(b, sizeof bm, &bm), static_cast<int32_t>(sizeof bm));
    const std::string name = e.path().filename().string();
    // The picture of the suite: compare a few pixels with the 24-bit one (true-colour files; 16 bits round).
    if (bm.bmWidth == ref.bmWidth && bm.bmHeight == ref.bmHeight && name.rfind("rgb", 0) == 0) {
      const auto* px = static_cast<const uint32_t*>(bm.bmBits);
      // With rows of 127 pixels these are the first pixel, row 10 column 5, and row 63 column 126.
      for (int32_t i : {0, 127 * 10 + 5, 127 * 63 + 126}) {
        // Channels are compared one by one, so a rounding difference in one cannot carry into the
        // next. Cutting a channel to 5 bits loses at most 7, well within the tolerance of 12.
        for (int shift : {0, 8, 16})
          EXPECT_NEAR((px[i] >> shift) & 0xFF, (refPx[i] >> shift) & 0xFF, 12) << name << " pixel " << i;
      }
    }
    win::DeleteObject(b);
  }
}

TEST(BmpCorpus, QuestionableAndBadFilesNeverCrash) {
  plat::test::Reset();
  const fs::path dir = fs::path(testgame::TestdataDir()) / "bmpsuite";
  int32_t refused = 0;
  for (const char* folder : {"q", "b"})
    for (const auto& e : fs::directory_iterator(dir / folder)) {
      win::HGDIOBJ b = LoadFile(e.path());
      // Refusing is a valid outcome for these files; one that does load must at least have a
      // positive size.
      if (!b) {
        ++refused;
        continue;
      }
      win::BITMAP bm;
      win::GetObjectA(b, sizeof bm, &bm);
      EXPECT_GT(bm.bmWidth, 0) << e.path();
      EXPECT_GT(bm.bmHeight, 0) << e.path();
      win::DeleteObject(b);
    }
  // Guards against a loader that accepts nearly everything, which the loop alone would let pass.
  EXPECT_GT(refused, 10);
  for (const char* bad : {"badbitcount.bmp", "badplanes.bmp", "shortfile.bmp", "reallybig.bmp", "rletopdown.bmp"})
    EXPECT_EQ(LoadFile(dir / "b" / bad), nullptr) << bad;
}

// A BITFIELDS file with a 40-byte header and the three masks after it.
std::string BitfieldsFile(int32_t bits, std::array<uint32_t, 3> masks, int32_t width, int32_t height,
                          const std::vector<uint32_t>& filePixels) {
  std::string f;
  // Appends the low bytes of a value first, the byte order of BMP files.
  auto put = [&f](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) f.push_back(static_cast<char>(v >> (8 * i)));
  };
  // Rows are padded to whole 32-bit units: 2 pixels of 16 bits fill 4 bytes exactly, while a
  // single one would also take 4.
  const uint32_t rowBytes = ((static_cast<uint32_t>(width) * bits + 31) / 32) * 4;
  // A negative height only marks the row order, so the number of rows is its absolute value.
  const uint32_t rows = static_cast<uint32_t>(height < 0 ? -height : height);
  // File header, info header and three masks: the pixels start at byte 66.
  const uint32_t offset = 14 + 40 + 12;
  f += "BM";
  put(offset + rowBytes * rows, 4);
  put(0, 4);
  put(offset, 4);
  put(40, 4);
  put(static_cast<uint32_t>(width), 4);
  // The cast keeps the sign bits, so a height of -2 is stored as 0xFFFFFFFE and reads back as
  // top-down.
  put(static_cast<uint32_t>(height), 4);
  put(1, 2);
  put(static_cast<uint32_t>(bits), 2);
  // Compression 3 is BI_BITFIELDS, which makes the reader look for the masks.
  put(3, 4);
  put(rowBytes * rows, 4);
  for (int i = 0; i < 4; ++i) put(0, 4);
  for (uint32_t m : masks) put(m, 4);
  for (uint32_t y = 0; y < rows; ++y) {
    const size_t rowStart = f.size();
    for (int32_t x = 0; x < width; ++x) put(filePixels[y * static_cast<uint32_t>(width) + x], bits / 8);
    // Fills the row with zeros up to its padded length; without this the next row would start too
    // early.
    f.resize(rowStart + rowBytes, '\0');
  }
  return f;
}

TEST(BmpBitfields, FieldsOfAnyPlaceAndWidthBecomeEightBitChannels) {
  plat::test::Reset();
  testgame::TempDir dir;
  struct Case {
    const char* what;
    int32_t bits;
    std::array<uint32_t, 3> masks;
    int32_t height;                  // negative: rows stored top-down
    std::vector<uint32_t> file;      // pixels in file order
    std::vector<uint32_t> expected;  // 0x00RRGGBB, top row first
  };
  // Channels scale to 0..255 with rounding. In the first case 0x12560340 holds red 0x12, green
  // 0x34 and blue 0x56. In the 10-bit case green is 512 * 255 / 1023 = 127.6, so 0x80, and a blue
  // of 1 rounds to 0. In the 28-bit case the half value falls just under 127.5 and gives 0x7F.
  const Case cases[] = {
      // Red in the top byte, green 8 bits at bit 4, blue in bits 16..23.
      {"8-bit fields at odd places", 32, {0xFF000000, 0x00000FF0, 0x00FF0000}, 1,
       {0x12560340, 0xFF000FF0u}, {0x123456, 0xFFFF00}},
      {"10-bit fields", 32, {0x3FF00000, 0x000FFC00, 0x000003FF}, 1,
       {0x3FF00000 | (512u << 10) | 0, 0x00000001}, {0xFF8000, 0x000000}},
      {"bottom-up rows", 32, {0x00FF0000, 0x0000FF00, 0x000000FF}, 2, {0x000001, 0x000002, 0x000003, 0x000004},
       {0x000003, 0x000004, 0x000001, 0x000002}},
      {"top-down rows", 32, {0x00FF0000, 0x0000FF00, 0x000000FF}, -2, {0x000001, 0x000002, 0x000003, 0x000004},
       {0x000001, 0x000002, 0x000003, 0x000004}},
      // A field wider than 24 bits scales in 64 bits (in 32 the full value wraps to 0x01).
      {"a 32-bit field", 32, {0xFFFFFFFF, 0, 0}, 1, {0xFFFFFFFF, 0x80000000}, {0xFF0000, 0x800000}},
      {"a 28-bit field", 32, {0x0FFFFFFF, 0xF0000000, 0}, 1, {0x0FFFFFFF, 0x07FFFFFF}, {0xFF0000, 0x7F0000}},
      {"missing channel reads as 0, 1-bit field as full", 16, {0x8000, 0x0000, 0x001F}, 1, {0x8000, 0x0010},
       {0xFF0000, 0x000084}},
  };
  for (const Case& c : cases) {
    // Each case overwrites the same file, so its bitmap is loaded, checked and deleted before the
    // next one is written.
    const std::string path = dir.File("bf.bmp");
    testgame::WriteFile(path, BitfieldsFile(c.bits, c.masks, 2, c.height, c.file));
    win::HGDIOBJ b = LoadFile(path);
    ASSERT_NE(b, nullptr) << c.what;
    win::BITMAP bm;
    win::GetObjectA(b, sizeof bm, &bm);
    ASSERT_EQ(bm.bmWidth, 2) << c.what;
    // All cases are 2 pixels wide, so twice the height is the pixel count. The height must be
    // positive here even for a top-down file.
    ASSERT_EQ(bm.bmHeight * 2, static_cast<int32_t>(c.expected.size())) << c.what;
    const auto* px = static_cast<const uint32_t*>(bm.bmBits);
    // The top byte is masked off because only the three colour channels are being compared.
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(px[i] & 0xFFFFFF, c.expected[i]) << c.what << " pixel " << i;
    win::DeleteObject(b);
  }
}

TEST(BmpBitfields, MasksThatAreNoFieldsAreRefused) {
  plat::test::Reset();
  testgame::TempDir dir;
  struct Case {
    const char* what;
    int32_t bits;
    std::array<uint32_t, 3> masks;
  };
  // The first mask consists of two separate runs of bits, the second pair shares bits 16 to 23,
  // and the third has its red field wholly above bit 15 of a 16-bit pixel.
  const Case cases[] = {
      {"gap inside a mask", 32, {0x0F0F0000, 0x0000FF00, 0x000000FF}},
      {"overlapping masks", 32, {0x00FF0000, 0x00FFFF00, 0x000000FF}},
      {"16-bit mask beyond the pixel", 16, {0x001F0000, 0x07E0, 0x001F}},
  };
  for (const Case& c : cases) {
    const std::string path = dir.File("bad.bmp");
    testgame::WriteFile(path, BitfieldsFile(c.bits, c.masks, 2, 1, {0x1234, 0x5678}));
    EXPECT_EQ(LoadFile(path), nullptr) << c.what;
  }
}

// The process's peak resident memory in MiB (a high-water mark: it only shows growth past the old peak).
long PeakMiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  // Linux reports ru_maxrss in kilobytes.
  return u.ru_maxrss / 1024;
}

// Little-endian bytes of a value: Le(26, 4) gives 1A 00 00 00. At most 4 bytes can be asked for,
// since a larger shift would exceed the 32-bit type.
std::string Le(uint32_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
  return s;
}

// A BMP file header, an info header of 40 bytes and a palette of `colours` greys.
std::string InfoFile(int32_t width, int32_t height, int32_t bits, uint32_t compression, uint32_t colours) {
  const uint32_t offset = 14 + 40 + colours * 4;
  // The file size field is left at 0; the small picture below must load all the same.
  std::string f = "BM" + Le(0, 4) + Le(0, 4) + Le(offset, 4);
  f += Le(40, 4) + Le(static_cast<uint32_t>(width), 4) + Le(static_cast<uint32_t>(height), 4) + Le(1, 2) +
       Le(static_cast<uint32_t>(bits), 2) + Le(compression, 4) + Le(0, 4) + Le(0, 4) + Le(0, 4) + Le(colours, 4) +
       Le(0, 4);
  // Entry i is the grey i * 0x010101, so palette index 1 decodes to 0x010101.
  for (uint32_t i = 0; i < colours; ++i) f += Le(i * 0x010101u, 4);
  return f;
}

TEST(BmpLimits, SizesTheDecoderWouldReadDifferentlyOrThatNeedNoBytesAreRefusedCheaply) {
  plat::test::Reset();
  testgame::TempDir dir;
  // Taken before the first load, because the peak never falls and growth can only be seen against
  // an earlier value.
  const long before = PeakMiB();
  // OS/2 header: width 10924, height 0xFFFF (unsigned: 65535 rows, 2 GB decoded), one row of 24-bit pixels.
  std::string os2 = "BM" + Le(0, 4) + Le(0, 4) + Le(26, 4) + Le(12, 4) + Le(10924, 2) + Le(0xFFFF, 2) + Le(1, 2) +
                    Le(24, 2);
  // One row takes 10924 * 3 = 32772 bytes. Read as signed, the height would be -1 and this file
  // would hold all its pixels; read as unsigned, nearly all rows are missing.
  os2.resize(os2.size() + 10924 * 3 + 2, '\x40');
  testgame::WriteFile(dir.File("os2.bmp"), os2);
  EXPECT_EQ(LoadFile(dir.File("os2.bmp")), nullptr);
  // RLE8 of about 1 KB naming 16384 x 4096: rows need no bytes, so the picture's size is bounded by the file's.
  std::string rle = InfoFile(16384, 4096, 8, 1, 2);
  // Each pair is a run of 255 pixels of index 1. Together they cover 65280 pixels of the 67
  // million the header names.
  for (int i = 0; i < 256; ++i) rle += std::string("\xFF\x01", 2);
  // The explicit length matters: the string starts with a zero byte and would otherwise be empty.
  // The pair 00 01 ends the bitmap.
  rle += std::string("\x00\x01", 2);
  testgame::WriteFile(dir.File("rle.bmp"), rle);
  EXPECT_EQ(LoadFile(dir.File("rle.bmp")), nullptr);
  // At 4 bytes a pixel the run-length picture alone would need 256 MiB, so allocating for either
  // refused file exceeds this limit.
  EXPECT_LT(PeakMiB() - before, 200) << "the refused files made the loader take memory";

  // A small run-length picture still loads, though most of it is left out of the file.
  std::string small = InfoFile(640, 480, 8, 1, 2);
  // A run of four pixels of index 1, then the end of the bitmap. Run-length rows start at the
  // bottom, so the run lands in row 479, columns 0 to 3.
  small += std::string("\x04\x01\x00\x01", 4);
  testgame::WriteFile(dir.File("small.bmp"), small);
  win::HGDIOBJ b = LoadFile(dir.File("small.bmp"));
  ASSERT_NE(b, nullptr);
  win::BITMAP bm;
  win::GetObjectA(b, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 640);
  EXPECT_EQ(bm.bmHeight, 480);
  EXPECT_EQ(static_cast<const uint32_t*>(bm.bmBits)[479 * 640 + 3], 0x010101u);  // bottom row, fourth pixel
  win::DeleteObject(b);
}

TEST(BmpLimits, Os2SizesAreUnsigned) {
  plat::test::Reset();
  testgame::TempDir dir;
  // 2 x 2, 24-bit, bottom-up: the first row in the file is the bottom one.
  std::string f = "BM" + Le(0, 4) + Le(0, 4) + Le(26, 4) + Le(12, 4) + Le(2, 2) + Le(2, 2) + Le(1, 2) + Le(24, 2);
  // Each row holds 6 bytes of pixels and 2 of padding, with blue first in every pixel.
  f += std::string("\x01\x02\x03\x04\x05\x06\x00\x00\x11\x12\x13\x14\x15\x16\x00\x00", 16);
  testgame::WriteFile(dir.File("os2.bmp"), f);
  win::HGDIOBJ b = LoadFile(dir.File("os2.bmp"));
  ASSERT_NE(b, nullptr);
  win::BITMAP bm;
  win::GetObjectA(b, sizeof bm, &bm);
  ASSERT_EQ(bm.bmHeight, 2);
  const auto* px = static_cast<const uint32_t*>(bm.bmBits);
  // The top-left pixel comes from the second row in the file: bytes 11 12 13 are blue, green and
  // red, giving 0x131211.
  EXPECT_EQ(px[0] & 0xFFFFFF, 0x131211u);
  EXPECT_EQ(px[3] & 0xFFFFFF, 0x060504u);
  win::DeleteObject(b);
}

class Gdi : public DisplayTest {};

TEST_F(Gdi, ColourConversionPerDepth) {
  struct Case {
    int32_t bits;
    win::COLORREF in;
    uint32_t pixel;
    win::COLORREF back;
  };
  // COLORREF keeps red in the low byte, so 0x0000FF is pure red and becomes 0xF800 in 16 bits.
  // Reading back shifts the bits up without filling the low ones: full white returns as 0xF8FCF8.
  // In the last case 7 is lost in the 5-bit channels, while the 6-bit green keeps 7 >> 2 = 1 and
  // returns as 4.
  const Case cases[] = {{16, 0xFFFFFF, 0xFFFF, 0xF8FCF8}, {16, 0x0000FF, 0xF800, 0x0000F8},
                        {15, 0xFFFFFF, 0x7FFF, 0xF8F8F8}, {15, 0x00FF00, 0x03E0, 0x00F800},
                        {32, 0x123456, 0x563412, 0x123456}, {16, 0x070707, 0x0020, 0x000400}};
  for (const Case& c : cases) {
    // Each case starts the display at its own depth, as the raw pixel value depends on it.
    Start(c.bits);
    omDraw::PutPixel(3, 4, c.in);
    EXPECT_EQ(BackPixel(3, 4), c.pixel) << c.bits << " " << c.in;
    int32_t r, g, b;
    omDraw::GetPixelRgb(3, 4, &r, &g, &b);
    EXPECT_EQ(win::RGB(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)), c.back);
  }
}

TEST_F(Gdi, BoxLineInvertAndPolygonPixels) {
  omDraw::FillScreenWhite();
  // Right and bottom are exclusive: the one-pixel border lies at 10 and 39, the fill runs from 11
  // to 38, and 40 stays white.
  omDraw::DrawBox(10, 10, 40, 40, 0xFF00FF, 0, 1);
  EXPECT_EQ(BackPixel(10, 10), 0u);
  EXPECT_EQ(BackPixel(39, 25), 0u);
  EXPECT_EQ(BackPixel(25, 39), 0u);
  EXPECT_EQ(BackPixel(11, 11), 0xF81Fu);
  EXPECT_EQ(BackPixel(38, 38), 0xF81Fu);
  EXPECT_EQ(BackPixel(40, 25), 0xFFFFu);
  omDraw::DrawLine(100, 100, 110, 100, 0, 1);
  EXPECT_EQ(BackPixel(100, 100), 0u);
  EXPECT_EQ(BackPixel(109, 100), 0u);
  EXPECT_EQ(BackPixel(110, 100), 0xFFFFu);  // the end point is not drawn
  omDraw::DrawLine(200, 200, 220, 200, 0, 5);
  // A width of 5 centres on the line, covering rows 198 to 202, so 202 is drawn and 197 is not.
  EXPECT_EQ(BackPixel(210, 202), 0u);
  EXPECT_EQ(BackPixel(210, 197), 0xFFFFu);
  omDraw::InvertBox(0, 0, 2, 1);
  EXPECT_EQ(BackPixel(0, 0), 0u);
  EXPECT_EQ(BackPixel(2, 0), 0xFFFFu);

  const win::POINT tri[] = {{300, 300}, {340, 300}, {340, 340}, {300, 340}};
  omDraw::DrawPolygon(tri, 4, 0, 0xFFFFFF, 1, 0);  // outline only
  EXPECT_EQ(BackPixel(300, 300), 0u);
  EXPECT_EQ(BackPixel(320, 320), 0xFFFFu);
  // Gives the square a background that is neither black nor white, so kept pixels can be told from
  // hatch lines and from filled gaps.
  omDraw::FillRect(400, 300, 441, 341, 0x1234);
  const win::POINT sq[] = {{400, 300}, {440, 300}, {440, 340}, {400, 340}};
  omDraw::DrawPolygon(sq, 4, 0, 0xFFFFFF, 1, 2);  // hatch, gaps keep the pixels
  int32_t lines = 0, gaps = 0;
  // Black pixels count as lines and other non-white ones as gaps; a white pixel adds nothing, so
  // gaps painted white would make the second total fall short. The range 404 to 435 stays clear of
  // the outline and spans four periods of 8.
  for (int32_t x = 404; x < 436; ++x) (BackPixel(x, 320) == 0 ? lines : gaps) += BackPixel(x, 320) != 0xFFFF;
  EXPECT_EQ(lines, 8);  // two hatch lines per 8 pixels
  EXPECT_EQ(gaps, 24);
  omDraw::DrawPolygon(sq, 4, 0, 0xFFFFFF, 1, 1);  // hatch, gaps in the background colour
  int32_t white = 0;
  for (int32_t x = 404; x < 436; ++x) white += BackPixel(x, 320) == 0xFFFF;
  EXPECT_EQ(white, 24);

  const win::POINT curve[] = {{10, 300}, {20, 250}, {40, 250}, {50, 300}};
  omDraw::FillScreenWhite();
  omDraw::DrawBezier(curve, 4, 0, 1);
  EXPECT_EQ(BackPixel(10, 300), 0u);
  int32_t dark = 0;
  // Column 30 is the middle of the curve, where it reaches about y = 262; the scan accepts any
  // dark pixel there rather than an exact row.
  for (int32_t y = 250; y < 300; ++y) dark += BackPixel(30, y) == 0;
  EXPECT_GE(dark, 1);
  EXPECT_EQ(omDraw::DrawBezier(curve, 3, 0, 1), win::DD_OK);  // wrong count: nothing drawn, no fault
}

TEST_F(Gdi, MemoryDcStretchesABitmapNearestNeighbour) {
  WriteBmp("s.bmp", 2, 1, {0xFF0000, 0x0000FF});
  win::HGDIOBJ bmp = win::LoadImageA(nullptr, (std::string(ExeDirectory(0)) + Name("s.bmp")).c_str(),
                                     win::IMAGE_BITMAP, 0, 0, win::LR_LOADFROMFILE | win::LR_CREATEDIBSECTION);
  ASSERT_NE(bmp, nullptr);
  const int32_t n = omDraw::CreateObject(4, 1, 2);
  // Two source pixels are spread over four columns, so columns 0 and 1 must be pure red and 2 and
  // 3 pure blue. The two columns next to the seam are checked because blending would show there
  // first.
  ASSERT_EQ(CopyBitmapToSurface(DrawObjectTable[n].surface, bmp, 0, 0, 0, 0), win::DD_OK);
  EXPECT_EQ(SurfacePixel(DrawObjectTable[n].surface, 1, 0), 0xF800u);
  EXPECT_EQ(SurfacePixel(DrawObjectTable[n].surface, 2, 0), 0x001Fu);
  EXPECT_TRUE(win::DeleteObject(bmp));
}

}  // namespace
