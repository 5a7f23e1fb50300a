// The output side: conversion of the mix to the device's format, the beep and
// the simple sound player.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/audio/audio.h"
#include "plat/paths.h"
#include "plat/test.h"
#include "sound/sound_support.h"
#include "support/test_game.h"
#include "win/dsound.h"
#include "win/playsound.h"
#include "win/mm.h"
#include "win/user.h"

namespace {

// Checks the last stage of sound output. The first test builds a voice by hand and renders it
// straight from a mixer, with no device involved. The others go through the Windows-style calls
// and read the recorded mix; they share the platform layer, so each resets it first and turns
// recording off at the end.
TEST(AudioOutput, MixIsConvertedToTheDeviceFormat) {
  plat::audio::Mixer mixer;
  plat::audio::Voice v;
  const std::vector<int16_t> stereo = {12800, -12800};  // one frame: left up, right down
  v.data.resize(4);
  std::memcpy(v.data.data(), stereo.data(), 4);
  v.frames = 1;
  v.channels = 2;
  v.bits = 16;
  v.blockAlign = 4;
  v.frequency = 8000;
  // The voice holds one frame but three are rendered, so it has to repeat.
  v.looping = true;
  v.playing = true;
  v.UpdateGains();
  mixer.AddVoice(&v);
  // 12800 is 0x3200, stored low byte first, and -12800 is 0xCE00. In 8 bits, 12800 / 256 is 50
  // either side of the midpoint 128. Mono averages to zero, which is 128 in 8 bits.
  struct Case {
    plat::audio::PcmFormat format;
    std::vector<uint8_t> frame;
  } cases[] = {
      {{8000, 2, 16}, {0x00, 0x32, 0x00, 0xCE}},
      {{8000, 1, 16}, {0x00, 0x00}},  // mono is the average of the two
      {{8000, 2, 8}, {128 + 50, 128 - 50}},
      {{8000, 1, 8}, {128}},
  };
  for (const Case& c : cases) {
    // The filler makes a byte that was not written show up.
    std::vector<uint8_t> out(c.frame.size() * 3, 0xEE);
    // RenderLocked runs with the mutex held by the caller; the guard ends with each pass, before
    // RemoveVoice is called.
    std::lock_guard lock(mixer.Mutex());
    mixer.RenderLocked(out, 3, c.format);
    for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], c.frame[i % c.frame.size()]) << c.format.bits << "-bit " << c.format.channels << " ch, byte " << i;
  }
  // The voice is destroyed before the mixer, which was given its address, so it is taken out
  // first.
  mixer.RemoveVoice(&v);
}

TEST(AudioOutput, BeepIsAToneWhileTheOutputIsOpen) {
  plat::test::Reset();
  plat::test::SetAutoClock(false);
  win::MessageBeep(0xFFFFFFFF);
  EXPECT_EQ(plat::test::BeepCount(), 1) << "counted without an output too";
  win::IDirectSound* ds = nullptr;
  ASSERT_EQ(win::DirectSoundCreate(nullptr, &ds, nullptr), win::DS_OK);
  plat::test::RecordAudio(true);
  win::MessageBeep(0xFFFFFFFF);
  plat::test::AdvanceClock(100);
  const std::vector<int16_t> mix = plat::test::TakeRecordedAudio();
  EXPECT_GT(soundtest::Peak(mix, 0), 5000);
  plat::test::AdvanceClock(200);
  const std::vector<int16_t> later = plat::test::TakeRecordedAudio();
  // The second half covers 200 to 300 ms after the beep.
  EXPECT_EQ(soundtest::Peak(std::span(later).subspan(later.size() / 2), 0), 0) << "a short tone";
  EXPECT_EQ(plat::test::BeepCount(), 2);
  plat::test::RecordAudio(false);
  ds->Release();
}

TEST(AudioOutput, SimpleSoundPlayerWaitsForTheEndOfTheSound) {
  plat::test::Reset(1000);
  plat::test::SetAutoClock(false);
  testgame::TempDir dir;
  // 11025 frames at 22050 Hz last 500 ms.
  testgame::WriteFile(dir.File("half.wav"), soundtest::MakeWav(1, 22050, 16, soundtest::Constant16(11025, 4000)));
  plat::test::RecordAudio(true);
  EXPECT_EQ(win::PlaySoundA(plat::ToWindowsPath(dir.File("half.wav")).c_str(), nullptr, win::SND_SYNC | win::SND_FILENAME),
            win::TRUE);
  // The clock began at 1000 and is not automatic, so the synchronous call itself moved it past the
  // 500 ms of sound.
  EXPECT_GE(win::timeGetTime(), 1500u);
  EXPECT_LE(win::timeGetTime(), 1510u);
  const std::vector<int16_t> mix = plat::test::TakeRecordedAudio();
  // Half a second at the 44100 Hz output is 22050 stereo frames.
  ASSERT_GE(mix.size(), 2u * 22050);
  EXPECT_EQ(mix[2 * 10000], 4000);
  EXPECT_EQ(win::PlaySoundA("no-such.wav", nullptr, win::SND_SYNC | win::SND_NODEFAULT), win::FALSE);
  EXPECT_EQ(win::PlaySoundA("SystemQuestion", nullptr, win::SND_SYNC), win::TRUE);
  EXPECT_GT(soundtest::Peak(plat::test::TakeRecordedAudio(), 1), 5000);
  plat::test::RecordAudio(false);
}

}  // namespace
