// Faults from outside the program, injected through the layer's test controls:
// lost surfaces, vanished files, audio devices that are absent or go away, damaged
// inputs and folders that cannot be written. The program reports and goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "display/display_fixture.h"
#include "om/om.h"
#include "plat/display_test.h"
#include "plat/options.h"
#include "plat/paths.h"
#include "plat/platform.h"
#include "plat/test.h"
#include "sound/sound_support.h"

using displaytest::BoxTexts;
using displaytest::DisplayTest;

namespace {

constexpr uint32_t White = 0xFFFFFF, Magenta = 0xFF00FF, Green = 0x00FF00;

std::string PackEntry(uint16_t w, uint16_t h, const std::string& name, const std::vector<uint16_t>& px) {
  std::string s{static_cast<char>(w & 0xFF), static_cast<char>(w >> 8), static_cast<char>(h & 0xFF),
                static_cast<char>(h >> 8)};
  s += name + '\0';
  for (uint16_t v : px) s += {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
  return s;
}

class DisplayFaults : public DisplayTest {
 protected:
  // The frame reaches the window.
  static void ExpectPresented() {
    const uint32_t before = plat::test::LastPresentedFrame().presents;
    omDraw::Present();
    EXPECT_EQ(plat::test::LastPresentedFrame().presents, before + 1);
  }
};

TEST_F(DisplayFaults, SurfacesLostInTheMiddleOfAFrameComeBackFromTheirFilesAndPacks) {
  WriteBmp("a.bmp", 2, 1, {White, Magenta});
  testgame::WriteFile(Host("p.pak"), PackEntry(2, 1, "G.BMP", {0x03E0, 0x7C00}));
  const int32_t file = omDraw::LoadObject(Name("a.bmp").c_str(), 2);
  ASSERT_GT(file, 0);
  omDraw::SetPackFile(Name("p.pak").c_str());
  const int32_t pack = omDraw::LoadPack("g.bmp", 2);
  ASSERT_GT(pack, 0);
  const int32_t blank = omDraw::CreateObject(3, 3, 2);
  ASSERT_GT(blank, 0);
  // Half a frame drawn, then the display is taken away.
  ASSERT_EQ(omDraw::DrawOpaque(0, 0, file, 0, 0, 2, 1), win::DD_OK);
  plat::test::LoseSurfaces();
  EXPECT_EQ(omDraw::DrawOpaque(10, 0, pack, 0, 0, 2, 1), win::DDERR_SURFACELOST);
  // The rest of the frame and the next one draw what the files and the pack hold.
  ASSERT_EQ(omDraw::DrawOpaque(0, 1, file, 0, 0, 2, 1), win::DD_OK);
  ASSERT_EQ(omDraw::DrawOpaque(10, 1, pack, 0, 0, 2, 1), win::DD_OK);
  EXPECT_EQ(BackPixel(1, 1), 0xF81Fu);
  EXPECT_EQ(BackPixel(10, 1), 0x07C0u);  // pack green 31 in the top five bits of 5-6-5
  EXPECT_EQ(BackPixel(11, 1), 0xF800u);
  EXPECT_STREQ(DrawObjectTable[blank].name, "*");
  EXPECT_EQ(DrawObjectTable[blank].surface->IsLost(), win::DD_OK) << "a blank object keeps a usable surface";
  ExpectPresented();
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(DisplayFaults, APictureDeletedAfterLoadingIsReportedWhenItMustBeReloaded) {
  WriteBmp("gone.bmp", 1, 1, {Green});
  WriteBmp("kept.bmp", 1, 1, {Magenta});
  const int32_t gone = omDraw::LoadObject(Name("gone.bmp").c_str(), 2);
  const int32_t kept = omDraw::LoadObject(Name("kept.bmp").c_str(), 2);
  ASSERT_GT(gone, 0);
  ASSERT_GT(kept, 0);
  std::filesystem::remove(Host("gone.bmp"));
  plat::test::LoseSurfaces();
  EXPECT_EQ(omDraw::DrawOpaque(0, 0, kept, 0, 0, 1, 1), win::DDERR_SURFACELOST);
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_NE(BoxTexts()[0].find("BMPファイルを読み込めません"), std::string::npos) << BoxTexts()[0];
  // The program goes on: the other picture is back, the lost one draws nothing and breaks nothing.
  EXPECT_EQ(omDraw::DrawOpaque(0, 0, kept, 0, 0, 1, 1), win::DD_OK);
  EXPECT_EQ(BackPixel(0, 0), 0xF81Fu);
  omDraw::DrawOpaque(5, 5, gone, 0, 0, 1, 1);
  ExpectPresented();
}

TEST_F(DisplayFaults, AFaceThatCannotBeHadDrawsAFallbackOrNothingAndNoCrash) {  // no fonts at all: e2e no_fonts
  // A font that cannot be had is selected as GDI would: the text call draws nothing or a fallback.
  omDraw::SelectFontByName("no such face at all", 12, 0, 400, 0, 0);
  omDraw::SetTextColors(0xFFFFFF, 0, 1);
  omDraw::DrawString(0, 0, "atr第壱ポイント通過");
  omDraw::DrawStringInRect(0, 20, 100, 60, "テキスト\x83", 0);  // and a lead byte at the very end
  omDraw::ReleaseFont();
  ExpectPresented();
}

TEST_F(DisplayFaults, FoldersThatCannotBeWrittenLoseTheFileNotTheProgram) {
  // A "folder" that is a plain file cannot hold files, for any user (root included).
  testgame::WriteFile(Host("plain"), "x");
  EXPECT_EQ(omDraw::SaveScreen(Name("plain\\shot.bmp").c_str(), 4, 4), 1);
  EXPECT_FALSE(std::filesystem::exists(Host("plain/shot.bmp")));
  testgame::TempDir dir;
  testgame::WriteFile(dir.File("windows"), "x");
  setenv("OM_WINDOWS_DIR", dir.File("windows").c_str(), 1);
  omSystem::LoadDataRoot("root.txt");
  EXPECT_STREQ(AppState.DataRoot, "");
  // A data root whose program folder cannot be made: settings are not written and read back as 0.
  testgame::WriteFile(dir.File("root.txt"), plat::ToWindowsPath(dir.File("windows")) + "\n");
  setenv("OM_WINDOWS_DIR", dir.path().c_str(), 1);
  omSystem::LoadDataRoot("root.txt");
  ASSERT_NE(AppState.DataRoot[0], '\0');
  EXPECT_EQ(omSystem::SaveValue("score.dat", 7), 0);
  omSystem::SaveNumber("score.dat", 7);
  EXPECT_EQ(omSystem::LoadNumber("score.dat"), 0);
  unsetenv("OM_WINDOWS_DIR");
  AppState.DataRoot[0] = '\0';
}

class SoundFaults : public testing::Test {
 protected:
  void SetUp() override { soundtest::StartSound(); }
  soundtest::ProgramFolder folder_;
};

TEST_F(SoundFaults, NoAudioDeviceAtStartLeavesSoundOffAndEverythingCallable) {
  plat::Options options;
  options.headless = true;
  options.noSound = true;
  std::string error;
  ASSERT_TRUE(plat::Start(options, error));
  testgame::ResetFrameworkRecords();
  EXPECT_EQ(omSound::Init(), 0);
  omSound::ClearObjects();
  folder_.Write("a.wav", soundtest::MakeWav(1, 22050, 16, soundtest::Constant16(100, 500)));
  const int32_t s = omSound::LoadObject(folder_.Rel("a.wav").c_str(), 2);
  omSound::Play(s, -1);
  omSound::SetVolume(s, -5, -1);
  omSound::FreeObject(s);
  EXPECT_EQ(omSound::Streaming(), 0);
  omSound::Release();
  plat::test::Reset();
}

TEST_F(SoundFaults, TheAudioDeviceLostWhilePlayingGoesSilentThenComesBack) {
  folder_.Write("a.wav", soundtest::MakeWav(1, 22050, 16, soundtest::Constant16(22050 * 2, 8000)));
  const int32_t s = omSound::LoadObject(folder_.Rel("a.wav").c_str(), 2);
  ASSERT_GE(s, 0);
  omSound::PlayLoop(s, -1);
  plat::test::RecordAudio(true);
  plat::test::AdvanceClock(100);
  win::MSG msg;
  win::PeekMessageA(&msg, nullptr, 0, 0, win::PM_NOREMOVE);
  EXPECT_GT(soundtest::Peak(plat::test::TakeRecordedAudio(), 0), 1000);
  plat::test::LoseAudioDevice();
  omSound::SetVolume(s, -3, -1);  // calls while the device is away do no harm
  plat::test::AdvanceClock(100);
  win::PeekMessageA(&msg, nullptr, 0, 0, win::PM_NOREMOVE);  // the layer opens the device again
  plat::test::AdvanceClock(100);
  win::PeekMessageA(&msg, nullptr, 0, 0, win::PM_NOREMOVE);
  EXPECT_GT(soundtest::Peak(plat::test::TakeRecordedAudio(), 0), 1000) << "the loop plays on after the device is back";
  omSound::FreeObject(s);
  plat::test::RecordAudio(false);
}

TEST_F(SoundFaults, AFileThatIsNoMidiIsRefusedAndMusicGoesOn) {
  folder_.Write("not.mid", "MThd but nothing after it, and no tracks");
  plat::test::ClearMessageBoxes();
  EXPECT_NE(omSound::PlayMidi(folder_.Rel("not.mid").c_str(), 1), 0) << "the MCI error comes back";
  omSound::OnMidiNotify();
  omSound::StopMidi();
  omSound::CloseMidi();
  const uint8_t notes[] = {60, 62};
  folder_.Write("ok.mid", soundtest::MakeSmf(notes, 96, 0));
  EXPECT_EQ(omSound::PlayMidi(folder_.Rel("ok.mid").c_str(), 1), 0);
  omSound::CloseMidi();
}

TEST_F(SoundFaults, APackTruncatedBetweenReadsOfAStreamPlaysSilenceNotGarbage) {
  std::vector<uint8_t> data(22050 * 2 * 8);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i % 2 ? 0x20 : 0x00);
  folder_.Write("S.WAV", soundtest::MakeWav(1, 22050, 16, data));
  omSound::AppendToPack(folder_.Rel("s.pak").c_str(), folder_.Rel("S.WAV").c_str());
  omSound::SetPack(folder_.Rel("s.pak").c_str());
  const int32_t s = omSound::LoadStream("s.wav", 0);
  ASSERT_GE(s, 0);
  omSound::PlayLoop(s, -1);
  plat::test::ClearMessageBoxes();
  std::filesystem::resize_file(folder_.Host("s.pak"), 22050 * 3);  // well inside the first refill's range
  for (int frame = 0; frame < 60 * 12; ++frame) {
    plat::test::AdvanceClock(frame % 3 == 0 ? 16 : 17);
    omSound::Streaming();
  }
  EXPECT_TRUE(plat::test::MessageBoxes().empty()) << "a short read is silence, not an error";
  std::filesystem::remove(folder_.Host("s.pak"));  // and then gone altogether
  for (int frame = 0; frame < 60 * 5; ++frame) {
    plat::test::AdvanceClock(17);
    omSound::Streaming();
  }
  // Reported once, and the stream stops instead of repeating its stale ring (and its report) every frame.
  EXPECT_EQ(plat::test::MessageBoxes().size(), 1u);
  win::DWORD status = 0;
  SoundObjectTable[s].copies[0].buffer->GetStatus(&status);
  EXPECT_EQ(status & win::DSBSTATUS_PLAYING, 0u);
  omSound::FreeObject(s);
}

}  // namespace
