// The pack tool against the framework: its packs are the bytes the framework's
// own writers make, the framework loads them, and extract + rebuild gives the
// same file back. The tool runs as its own process, as a game maker runs it.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "display/display_fixture.h"
#include "sound/sound_support.h"
#include "support/dirs.h"

namespace {

using displaytest::BoxTexts;
using displaytest::DisplayTest;

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Runs ompack with its output to a file; returns its exit status.
int Ompack(const std::string& args, std::string* output = nullptr) {
  const std::string log = std::string(testgame::BinaryDir()) + "/tests/ompack_test." + std::to_string(getpid()) + ".log";
  const std::string command = std::string(testgame::BinaryDir()) + "/tools/ompack/ompack " + args + " >" + Quote(log) + " 2>&1";
  const int status = std::system(command.c_str());
  if (output) *output = testgame::ReadFile(log);
  std::remove(log.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs ompack (output dropped) and gives its peak resident size in KB, -1 when it could not run.
// A small Python parent starts it: a child forked from this test process would count the
// test's own pages as its peak.
long OmpackPeakKb(const std::string& args) {
  const std::string command =
      "python3 -c 'import resource, subprocess, sys; "
      "subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL); "
      "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' " +
      std::string(testgame::BinaryDir()) + "/tools/ompack/ompack " + args;
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  long kb = -1;
  if (std::fscanf(p, "%ld", &kb) != 1) kb = -1;
  pclose(p);
  return kb;
}

class PackTool : public DisplayTest {};

TEST_F(PackTool, PicturePacksAreTheFrameworksBytesLoadAndSurviveARoundTrip) {
  Start(32);
  const std::string pics = Host("pics");
  std::filesystem::create_directories(pics);
  // Mid-range colours with distinct channels, a near-black that must not turn transparent, black and white.
  testgame::WriteFile(pics + "/tiles.bmp", displaytest::Bmp24(3, 2, {0x000000, 0x8040C0, 0x040207, 0xFFFFFF, 0x13579B, 0x808080}));
  testgame::WriteFile(pics + "/Wide.bmp", displaytest::Bmp24(5, 1, {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0}));
  ASSERT_EQ(omDraw::Convert(Name("framework.pak").c_str(), Name("pics").c_str(), 1), 1);
  const std::string framework = testgame::ReadFile(Host("framework.pak"));
  ASSERT_FALSE(framework.empty());

  std::string out;
  ASSERT_EQ(Ompack("pictures " + Quote(Host("tool.pak")) + " " + Quote(pics), &out), 0) << out;
  EXPECT_EQ(testgame::ReadFile(Host("tool.pak")), framework) << "a folder gives the framework's bytes";
  // Files one by one, in the folder's order, make the same pack.
  ASSERT_EQ(Ompack("pictures " + Quote(Host("list.pak")) + " " + Quote(pics + "/tiles.bmp") + " " + Quote(pics + "/Wide.bmp"), &out), 0) << out;
  EXPECT_EQ(testgame::ReadFile(Host("list.pak")), framework);

  ASSERT_EQ(Ompack("list " + Quote(Host("tool.pak")), &out), 0) << out;
  EXPECT_NE(out.find("TILES.BMP"), std::string::npos) << out;
  EXPECT_NE(out.find("5 x 1"), std::string::npos) << out;
  ASSERT_EQ(Ompack("verify " + Quote(Host("tool.pak")), &out), 0) << out;
  ASSERT_EQ(Ompack("extract " + Quote(Host("tool.pak")) + " " + Quote(Host("out")), &out), 0) << out;
  ASSERT_EQ(Ompack("pictures " + Quote(Host("again.pak")) + " " + Quote(Host("out")), &out), 0) << out;
  EXPECT_EQ(testgame::ReadFile(Host("again.pak")), framework) << "extract and rebuild change nothing";

  // The framework loads the tool's pack: the same pixels as the picture loaded from its file.
  omDraw::SetPackFile(Name("tool.pak").c_str());
  const int32_t fromPack = omDraw::LoadPack("tiles.bmp", 2);
  const int32_t fromFile = omDraw::LoadObject(Name("pics\\tiles.bmp").c_str(), 2);
  ASSERT_NE(fromPack, 0);
  ASSERT_NE(fromFile, 0);
  // The near-black (4, 2, 7) at (2, 0) is stored as the darkest blue, so it stays visible.
  EXPECT_NE(SurfacePixel(DrawObjectTable[fromPack].surface, 2, 0), 0u);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x) {
      if (x == 2 && y == 0) continue;
      EXPECT_EQ(SurfacePixel(DrawObjectTable[fromPack].surface, x, y) & 0xF8F8F8,
                SurfacePixel(DrawObjectTable[fromFile].surface, x, y) & 0xF8F8F8) << x << "," << y;
    }
}

TEST_F(PackTool, SoundPacksAreTheFrameworksBytesAndSurviveARoundTrip) {
  Start(32);
  const std::string waves = Host("waves");
  std::filesystem::create_directories(waves);
  const std::vector<int16_t> a = {100, -2000, 3000, -32768, 32767, 7};
  const std::vector<uint8_t> b = {0x10, 0x80, 0xF0, 0x33, 0x99};  // 8-bit, odd length
  testgame::WriteFile(waves + "/beep.wav", soundtest::MakeWav(1, 22050, 16, soundtest::Samples16(a)));
  testgame::WriteFile(waves + "/Tick.wav", soundtest::MakeWav(2, 11025, 8, b));
  EXPECT_EQ(omSound::BuildPack(Name("framework.pak").c_str(), Name("waves").c_str(), 1), 1);
  const std::string framework = testgame::ReadFile(Host("framework.pak"));
  ASSERT_FALSE(framework.empty());

  std::string out;
  ASSERT_EQ(Ompack("sounds " + Quote(Host("tool.pak")) + " " + Quote(waves), &out), 0) << out;
  EXPECT_EQ(testgame::ReadFile(Host("tool.pak")), framework);
  // A pack of one file, then --append of the other, is the folder's pack.
  ASSERT_EQ(Ompack("sounds " + Quote(Host("grown.pak")) + " " + Quote(waves + "/beep.wav"), &out), 0) << out;
  ASSERT_EQ(Ompack("sounds " + Quote(Host("grown.pak")) + " --append " + Quote(waves + "/Tick.wav"), &out), 0) << out;
  EXPECT_EQ(testgame::ReadFile(Host("grown.pak")), framework);

  ASSERT_EQ(Ompack("list " + Quote(Host("tool.pak")), &out), 0) << out;
  EXPECT_NE(out.find("sound pack, 2 entries"), std::string::npos) << out;
  EXPECT_NE(out.find("2 channel(s), 11025 Hz, 8 bits, 5 bytes"), std::string::npos) << out;
  ASSERT_EQ(Ompack("extract " + Quote(Host("tool.pak")) + " " + Quote(Host("out")), &out), 0) << out;
  ASSERT_EQ(Ompack("sounds " + Quote(Host("again.pak")) + " " + Quote(Host("out")), &out), 0) << out;
  EXPECT_EQ(testgame::ReadFile(Host("again.pak")), framework) << "extract and rebuild change nothing";

  // The framework loads a sound of the tool's pack.
  ASSERT_EQ(SoundDevice.SoundEnabled, 1);
  omSound::SetPack(Name("tool.pak").c_str());
  const int32_t tick = omSound::LoadPack("tick.wav", 2);
  EXPECT_GE(tick, 0);
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(PackTool, BadArgumentsAndDamagedPacksAreRefusedWithAReason) {
  Start(32);
  const std::string pics = Host("pics");
  std::filesystem::create_directories(pics);
  testgame::WriteFile(pics + "/a.bmp", displaytest::Bmp24(4, 4, std::vector<uint32_t>(16, 0x336699)));
  testgame::WriteFile(pics + "/fake.bmp", "not a picture");
  std::string good;
  ASSERT_EQ(Ompack("pictures " + Quote(Host("good.pak")) + " " + Quote(pics + "/a.bmp")), 0);
  good = testgame::ReadFile(Host("good.pak"));
  testgame::WriteFile(Host("cut.pak"), good.substr(0, good.size() - 3));
  std::string badName = good;
  badName.replace(4, 5, "../AB");  // a name that would leave the target folder
  testgame::WriteFile(Host("escape.pak"), badName);

  struct Case {
    std::string args;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"", 2, "a command is needed"},
      {"shuffle x", 2, "unknown command"},
      {"pictures " + Quote(Host("x.pak")), 2, "needs a PACK and a FOLDER"},
      {"pictures " + Quote(Host("x.pak")) + " --bogus " + Quote(pics), 2, "unknown option"},
      {"pictures " + Quote(Host("x.pak")) + " " + Quote(Host("nothing")), 1, "does not exist"},
      {"pictures " + Quote(Host("x.pak")) + " " + Quote(pics + "/fake.bmp"), 1, "is not a BMP file"},
      {"sounds " + Quote(Host("x.pak")) + " " + Quote(pics + "/a.bmp"), 1, "is not a WAV file"},
      {"list " + Quote(Host("missing.pak")), 1, "cannot read"},
      {"verify " + Quote(Host("cut.pak")) + " --pictures", 1, "run past the end"},
      {"extract " + Quote(Host("escape.pak")) + " " + Quote(Host("out")) + " --pictures", 1, "no plain file name"},
      {"extract " + Quote(Host("good.pak")) + " " + Quote(Host("out")) + " NOPE.BMP", 1, "has no entry NOPE.BMP"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(Ompack(c.args, &out), c.status) << c.args << "\n" << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << c.args << "\n" << out;
  }
  EXPECT_FALSE(std::filesystem::exists(Host("AB"))) << "nothing was written outside the target folder";
}

// A picture entry of 1 x 1 as the pack stores it: width, height, name, one pixel.
std::string PictureEntry(const std::string& name, uint16_t pixel) {
  std::string e = {1, 0, 1, 0};
  e += name;
  e += '\0';
  e += static_cast<char>(pixel & 0xFF);
  e += static_cast<char>(pixel >> 8);
  return e;
}

TEST_F(PackTool, VerifyNamesEachRepeatedNameOnceWithItsCount) {
  Start(32);
  // Repeats interleaved, and one name 10^4 times: one line a name, not one a pair.
  std::string pack = PictureEntry("A.BMP", 0x1234) + PictureEntry("C.BMP", 1) + PictureEntry("C.BMP", 2) +
                     PictureEntry("B.BMP", 3) + PictureEntry("A.BMP", 4) + PictureEntry("A.BMP", 5);
  for (int i = 0; i < 10000; ++i) pack += PictureEntry("D.BMP", static_cast<uint16_t>(i & 0x7FFF));
  testgame::WriteFile(Host("repeats.pak"), pack);
  std::string out;
  EXPECT_EQ(Ompack("verify " + Quote(Host("repeats.pak")), &out), 0) << out.substr(0, 2000);
  const std::string expected = "  A.BMP: 3 entries of this name (the first one is loaded)\n"
                               "  C.BMP: 2 entries of this name (the first one is loaded)\n"
                               "  D.BMP: 10000 entries of this name (the first one is loaded)\n" +
                               Host("repeats.pak") + ": picture pack, 10006 entries, structure intact\n";
  EXPECT_EQ(out, expected);
}

TEST_F(PackTool, AnEmptyFileIsNoPack) {
  Start(32);
  testgame::WriteFile(Host("empty.pak"), "");
  for (const char* command : {"verify ", "list ", "verify --sounds "}) {
    std::string out;
    EXPECT_EQ(Ompack(command + Quote(Host("empty.pak")), &out), 1) << command << out;
    EXPECT_NE(out.find("is empty: not a pack"), std::string::npos) << command << out;
    EXPECT_EQ(out.find("intact"), std::string::npos) << command << out;
  }
}

TEST_F(PackTool, AHugeSparsePackIsCheckedInPiecesNotHeldWhole) {
  Start(32);
  // 3 GB of zeros (no disk space used): damaged at the first name. Then one
  // real picture entry of 16384 x 16384 (512 MB of pixels) after its header.
  const std::string zeros = Host("zeros.pak"), big = Host("big.pak");
  testgame::WriteFile(zeros, "");
  ASSERT_EQ(truncate(zeros.c_str(), off_t{3} << 30), 0);
  testgame::WriteFile(big, std::string{0, 0x40, 0, 0x40} + "BIG.BMP" + '\0');
  const off_t bigSize = 4 + 8 + (off_t{16384} * 16384 * 2);
  ASSERT_EQ(truncate(big.c_str(), bigSize), 0);
  std::string out;
  EXPECT_EQ(Ompack("verify " + Quote(zeros), &out), 1) << out;
  EXPECT_NE(out.find("the entry at byte 4 has a name of 0 bytes"), std::string::npos) << out;
  EXPECT_EQ(Ompack("verify " + Quote(big), &out), 0) << out;
  EXPECT_NE(out.find("picture pack, 1 entry, structure intact"), std::string::npos) << out;
  // Extracting writes the picture a row at a time: 2048 x 1024, bottom row first.
  const std::string mid = Host("mid.pak");
  testgame::WriteFile(mid, std::string{0, 8, 0, 4} + "MID.BMP" + '\0' + std::string{0x21, 0x04});
  ASSERT_EQ(truncate(mid.c_str(), 4 + 8 + off_t{2048} * 1024 * 2), 0);
  EXPECT_EQ(Ompack("extract " + Quote(mid) + " " + Quote(Host("midout")), &out), 0) << out;
  const std::string bmp = testgame::ReadFile(Host("midout/MID.BMP"));
  ASSERT_EQ(bmp.size(), 54 + size_t{2048} * 1024 * 3);
  // The top-left pixel 0x0421 (1, 1, 1 in 5 bits) is the first of the last row written.
  EXPECT_EQ(bmp.substr(54 + size_t{2048} * 1023 * 3, 4), std::string("\x08\x08\x08\0", 4));
  EXPECT_EQ(bmp.substr(54, 3), std::string(3, '\0'));
  // No run of the tool holds a pack or an entry whole: each stays far below the 512 MB entry.
  for (const std::string& args : {"verify " + Quote(zeros), "verify " + Quote(big)}) {
    const long peak = OmpackPeakKb(args);
    EXPECT_GT(peak, 0) << args;
    EXPECT_LT(peak, 200 * 1024) << args << ": KB";
  }
}

TEST_F(PackTool, APackOrInputThatIsNoRegularFileIsRefusedAtOnce) {
  Start(32);
  const std::string fifo = Host("fifo.pak");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string out;
  // Opening a FIFO for reading would wait for a writer: the tool must not.
  EXPECT_EQ(Ompack("verify " + Quote(fifo), &out), 1) << out;
  EXPECT_NE(out.find("not a regular file"), std::string::npos) << out;
  EXPECT_EQ(Ompack("list " + Quote(Host("")), &out), 1) << out;
  EXPECT_NE(out.find("not a regular file"), std::string::npos) << out;
  // An input picture that is a FIFO is refused before the pack is built.
  const std::string fifoBmp = Host("wait.bmp");
  ASSERT_EQ(mkfifo(fifoBmp.c_str(), 0600), 0);
  EXPECT_EQ(Ompack("pictures " + Quote(Host("x.pak")) + " " + Quote(fifoBmp), &out), 1) << out;
  EXPECT_NE(out.find("not a regular file"), std::string::npos) << out;
}

}  // namespace
