// Sound pack files: the exact bytes written, the entry search, and loading.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <filesystem>

#include "om/shell.h"
#include "om/sound.h"
#include "kernel/host_system.h"
#include "plat/paths.h"
#include "plat/test.h"
#include "plat/text.h"
#include "sound/sound_support.h"
#include "support/dirs.h"
#include "support/test_game.h"

namespace {

using soundtest::ProgramFolder;

// The low byte comes first whatever the host's byte order, so 18 becomes 12 00 00 00.
std::string U32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
  return s;
}

// The entry a PCM WAV made by MakeWav becomes: D, name, F, the 18-byte format block, the samples.
std::string Entry(const std::string& name, const std::string& wav) {
  // MakeWav puts the 16 format bytes at offset 20 and the samples at offset 44, so only images
  // with that fixed header may be passed in. The two zero bytes stretch the format to the 18 bytes
  // of a WAVEFORMATEX whose extra size is 0.
  const std::string fmt = wav.substr(20, 16) + std::string(2, '\0');
  const std::string data = wav.substr(44);
  return U32(static_cast<uint32_t>(data.size())) + name + '\0' + U32(18) + fmt + data;
}

// Each test has its own folder_, created before SetUp and deleted after TearDown. So s.pak does
// not exist until a test makes it, and the sound service is released while its files are still
// there.
class SoundPacks : public testing::Test {
 protected:
  void SetUp() override {
    soundtest::StartSound();
    plat::test::SetAutoClock(false);
    // The two sounds differ in rate, so baseFrequency tells which entry a load found. Alpha has
    // 200 bytes of samples, beta 60.
    a_ = soundtest::MakeWav(1, 22050, 16, soundtest::Constant16(100, 500));
    b_ = soundtest::MakeWav(2, 11025, 8, std::vector<uint8_t>(60, 0xA0));
    std::filesystem::create_directories(folder_.Host("wavs"));
    folder_.Write("wavs/Alpha.wav", a_);
    folder_.Write("wavs/beta.WAV", b_);
    folder_.Write("wavs/notes.txt", "not a sound");
  }
  void TearDown() override { omSound::Release(); }

  std::string Pack() const { return testgame::ReadFile(folder_.Host("s.pak")); }
  // Gives an empty string when no box was shown, so a missing report fails the text comparison
  // instead of calling back() on an empty list.
  static std::string LastBox() {
    const auto& boxes = plat::test::MessageBoxes();
    return boxes.empty() ? std::string() : boxes.back().text;
  }

  ProgramFolder folder_;
  std::string a_, b_;
};

TEST_F(SoundPacks, BuildWritesOneEntryPerWavWithTheUpperCasedName) {
  // A last argument of 1 replaces an existing pack: if these bytes survived, the exact comparison
  // below would fail.
  folder_.Write("s.pak", "old contents");
  EXPECT_EQ(omSound::BuildPack(folder_.Rel("s.pak").c_str(), folder_.Rel("wavs").c_str(), 1), 1);
  const std::string pack = Pack();
  const std::string alpha = Entry("ALPHA.WAV", a_), beta = Entry("BETA.WAV", b_);
  // The order in which a folder lists its files is not fixed, so both orders pass. The comparison
  // also leaves no room for an entry made from notes.txt.
  EXPECT_TRUE(pack == alpha + beta || pack == beta + alpha) << "pack of " << pack.size() << " bytes";

  omSound::SetPack(folder_.Rel("s.pak").c_str());
  // The stored name is upper case, so the search has to ignore case, while the object keeps the
  // spelling of the request.
  const int32_t s = omSound::LoadPack("aLpHa.wav", 2);
  ASSERT_GE(s, 0);
  EXPECT_EQ(SoundObjectTable[s].fromPack, 1);
  EXPECT_EQ(SoundObjectTable[s].copyCount, 2);
  EXPECT_EQ(SoundObjectTable[s].baseFrequency, 22050u);
  EXPECT_EQ(std::string(SoundObjectTable[s].name), "aLpHa.wav");
  const int32_t t = omSound::LoadPack("BETA.WAV", 1);
  ASSERT_GE(t, 0);
  EXPECT_EQ(SoundObjectTable[t].baseFrequency, 11025u);
}

TEST_F(SoundPacks, AppendWritesTheExactEntryAndBuildingAgainAppends) {
  // Unlike BuildPack, AppendToPack stores the name in the case it was given.
  omSound::AppendToPack(folder_.Rel("s.pak").c_str(), folder_.Rel("wavs\\Alpha.wav").c_str());
  EXPECT_EQ(Pack(), Entry("Alpha.wav", a_));
  std::filesystem::remove(folder_.Host("s.pak"));

  omSound::BuildPack(folder_.Rel("s.pak").c_str(), folder_.Rel("wavs").c_str(), 0);
  const size_t once = Pack().size();
  // Same name, other samples: the first entry of a name wins.
  const std::string later = soundtest::MakeWav(1, 8000, 8, std::vector<uint8_t>(10, 0x80));
  folder_.Write("wavs/Alpha.wav", later);
  // A last argument of 0 keeps the pack and adds both files again. It now holds Alpha at 22050 Hz
  // and then at 8000 Hz, so the rate checked at the end shows which of the two was loaded.
  omSound::BuildPack(folder_.Rel("s.pak").c_str(), folder_.Rel("wavs").c_str(), 0);
  EXPECT_GT(Pack().size(), once);
  omSound::SetPack(folder_.Rel("s.pak").c_str());
  const int32_t s = omSound::LoadPack("alpha.wav", 1);
  ASSERT_GE(s, 0);
  EXPECT_EQ(SoundObjectTable[s].baseFrequency, 22050u);
}

// Names are cut after the last folder separator character by character: the
// second byte of 表 (95 5C) is no separator, so the entry keeps the whole name.
TEST_F(SoundPacks, EntryNamesKeepADoubleByteCharacterWhoseSecondByteIsABackslashCode) {
  struct Case {
    const char* file;   // CP932, in the folder wavs
    const char* entry;  // the name stored
  };
  // The second case has both: the 5C bytes inside ソ and 表, which must not cut the name, and a real
  // separator after them, which must. Only X.WAV is left.
  const Case cases[] = {{"表.WAV", "表.WAV"}, {"ソ表\\X.WAV", "X.WAV"}, {"A表表.WAV", "A表表.WAV"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(plat::Cp932ToUtf8(c.entry));
    std::string host = plat::Cp932ToUtf8(c.file);
    // This must follow the conversion: in UTF-8 the bytes of a multi-byte character are all 80 or
    // above, so a backslash found here is a real separator.
    for (char& ch : host)
      if (ch == '\\') ch = '/';
    // Write does not create folders, and the second case needs one below wavs.
    std::filesystem::create_directories(plat::HostFsPath(folder_.Host("wavs/" + host)).parent_path());
    folder_.Write("wavs/" + host, a_);
    // Each case compares the whole pack, so the entry of the previous case has to go. On the first
    // pass there is no file, which remove accepts.
    std::filesystem::remove(folder_.Host("s.pak"));
    omSound::AppendToPack(folder_.Rel("s.pak").c_str(), folder_.Rel(std::string("wavs\\") + c.file).c_str());
    EXPECT_EQ(Pack(), Entry(c.entry, a_));
    omSound::SetPack(folder_.Rel("s.pak").c_str());
    const int32_t s = omSound::LoadPack(c.entry, 1);
    EXPECT_GE(s, 0);
    if (s >= 0) omSound::FreeObject(s);
  }
}

TEST_F(SoundPacks, AnEmptyFolderMeansTheProgramDirectory) {
  // A WAV of a unique name right in the program directory.
  const std::filesystem::path exeDir = std::filesystem::path(plat::host::ProgramFile()).parent_path();
  // The process id keeps test processes running side by side from sharing this file, which lies
  // outside folder_.
  const std::string own = "pk" + std::to_string(::getpid()) + ".wav";
  testgame::WriteFile((exeDir / own).string(), a_);
  omSound::BuildPack(folder_.Rel("s.pak").c_str(), "", 1);
  // The destructor of folder_ does not reach this file, so it is deleted as soon as the pack is
  // built.
  std::filesystem::remove(exeDir / own);
  std::string upper = own;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Other WAV files may lie in the program directory, so the entry is searched for and the whole
  // pack is not compared.
  EXPECT_NE(Pack().find(Entry(upper, a_)), std::string::npos);
}

TEST_F(SoundPacks, SearchSkipsLongFormatBlocksAndEmptyEntries) {
  const std::filesystem::path alaw =
      std::filesystem::path(testgame::TestdataDir()) / "wav/rochars-wavefile/A-Law-8kHz-markers-1c-encoded-clear-headers.wav";
  std::filesystem::copy_file(alaw, folder_.Host("alaw.wav"));
  // There is neither a format nor a data chunk here, so the entry gets a size of 0 for both.
  folder_.Write("broken.wav", "RIFF....WAVEjunk");
  const std::string pack = folder_.Rel("s.pak");
  // The files on disk have lower-case or mixed-case names, so these upper-case paths also check
  // that sources are found regardless of case. ALPHA.WAV goes last, so that its search must step
  // over the two unusual entries.
  omSound::AppendToPack(pack.c_str(), folder_.Rel("ALAW.WAV").c_str());
  omSound::AppendToPack(pack.c_str(), folder_.Rel("BROKEN.WAV").c_str());
  omSound::AppendToPack(pack.c_str(), folder_.Rel("wavs\\ALPHA.WAV").c_str());
  const std::string bytes = Pack();
  const std::string empty = U32(0) + "BROKEN.WAV" + '\0' + U32(0);
  EXPECT_NE(bytes.find(empty), std::string::npos);
  // Only the tail is compared, since the length of the A-law entry is not worked out here.
  EXPECT_EQ(bytes.substr(bytes.size() - Entry("ALPHA.WAV", a_).size()), Entry("ALPHA.WAV", a_));

  omSound::SetPack(pack.c_str());
  EXPECT_GE(omSound::LoadPack("alpha.wav", 1), 0);
  // The entry is found but gives no buffer. The text tells this apart from a failed search, which
  // reports that the WAVE file cannot be read.
  EXPECT_EQ(omSound::LoadPack("broken.wav", 1), -1);
  EXPECT_EQ(LastBox(), "omSound::LoadPack : サウンドバッファが生成できません");
  EXPECT_EQ(omSound::LoadPack("alaw.wav", 1), -1);
  EXPECT_EQ(LastBox(), "omSound::LoadPack : サウンドバッファが生成できません");
}

TEST_F(SoundPacks, FailuresAreReportedWithTheirTexts) {
  omSound::BuildPack(folder_.Rel("s.pak").c_str(), folder_.Rel("wavs").c_str(), 1);
  // A pack whose second entry claims far more bytes than the file holds.
  folder_.Write("bad.pak", Entry("ONE.WAV", a_) + U32(0xFFFFFFF0u) + "TWO.WAV" + '\0' + U32(18) + "short");
  // The 300 letters have no terminating zero, so the search meets the end of the file inside a
  // name.
  folder_.Write("noname.pak", U32(4) + std::string(300, 'N'));
  struct Case {
    const char* what;
    const char* pack;
    std::string name;
    int32_t mix;
    const char* text;
  } cases[] = {
      {"mix", "s.pak", "ALPHA.WAV", 11, "omSound::LoadPack : ミックス数が多過ぎます"},
      {"a named pack that is missing", "none.pak", "ALPHA.WAV", 1, "omSound::LoadPack : パックファイルが見つかりません"},
      {"no such entry", "s.pak", "GAMMA.WAV", 1, "omSound::LoadPack : WAVEファイルを読み込めません"},
      {"entry past the end", "bad.pak", "TWO.WAV", 1, "omSound::LoadPack : WAVEファイルを読み込めません"},
      {"name without its end", "noname.pak", "N", 1, "omSound::LoadPack : WAVEファイルを読み込めません"},
      {"request too long", "s.pak", std::string(200, 'A'), 1, "omSound::LoadPack : WAVEファイルを読み込めません"},
  };
  for (const Case& c : cases) {
    omSound::SetPack(folder_.Rel(c.pack).c_str());
    // Several cases expect the same text, so a box left from the case before could hide a missing
    // report.
    plat::test::ClearMessageBoxes();
    EXPECT_EQ(omSound::LoadPack(c.name.c_str(), c.mix), -1) << c.what;
    EXPECT_EQ(LastBox(), c.text) << c.what;
  }
  omSound::SetPack(folder_.Rel("bad.pak").c_str());
  // The same pack failed for TWO.WAV above. ONE.WAV lies before the false size, so its search ends
  // before reaching it.
  EXPECT_GE(omSound::LoadPack("one.wav", 1), 0) << "entries before the damage still load";
}

TEST_F(SoundPacks, AMissingPackIsNamedWithItsHostPath) {
  omSound::SetPack(folder_.Rel("data\\sounds.pak").c_str());
  // Capturing has to begin before the load, which writes the path while it fails.
  testing::internal::CaptureStderr();
  EXPECT_EQ(omSound::LoadPack("bell.wav", 1), -1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(folder_.Host("data/sounds.pak") + " does not exist"), std::string::npos) << err;
  EXPECT_EQ(LastBox(), "omSound::LoadPack : パックファイルが見つかりません");
}

TEST_F(SoundPacks, LongNameLoadsButIsReported) {
  const std::string name = "A-VERY-LONG-SOUND-NAME-OF-MANY-LETTERS.WAV";
  folder_.Write(name, a_);
  omSound::AppendToPack(folder_.Rel("s.pak").c_str(), folder_.Rel(name).c_str());
  omSound::SetPack(folder_.Rel("s.pak").c_str());
  // The name has 42 characters. Here -1 does not mean that nothing was loaded: slot 0, the first
  // one after ClearObjects, is in use afterwards.
  EXPECT_EQ(omSound::LoadPack(name.c_str(), 1), -1);
  EXPECT_EQ(LastBox(), "omSound::LoadPack : ファイル名が長すぎます");
  EXPECT_EQ(SoundObjectTable[0].inUse, 1);
  EXPECT_EQ(SoundObjectTable[0].fromPack, 1);
}

}  // namespace
