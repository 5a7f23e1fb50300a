// Sound objects: loading with mix copies, rotation, shaping limits, echo,
// failures, and the device's release and rebuild with every object.
#include <gtest/gtest.h>

#include <functional>

#include "om/shell.h"
#include "om/sound.h"
#include "plat/platform.h"
#include "plat/test.h"
#include "sound/sound_support.h"
#include "win/resources.h"

namespace {

using soundtest::ProgramFolder;

// Runs the sound layer with the automatic clock off, so playback moves only when a test advances
// the clock. The shared tone is one second long: 22050 mono 16-bit samples at 22050 Hz, or 44100
// bytes. The positions and durations in the tests are worked out from these numbers.
class SoundObjects : public testing::Test {
 protected:
  void SetUp() override {
    soundtest::StartSound();
    plat::test::SetAutoClock(false);
    folder_.Write("tone.wav", soundtest::MakeWav(1, 22050, 16, soundtest::Constant16(22050, 1000)));
  }
  void TearDown() override { omSound::Release(); }

  int32_t Load(int32_t mix) { return omSound::LoadObject(folder_.Rel("tone.wav").c_str(), mix); }
  // Asks the buffer itself and not the table, so it shows what the device is doing. The copy must
  // have a buffer; there is no null check.
  static bool Playing(int32_t object, int32_t copy) {
    win::DWORD status = 0;
    SoundObjectTable[object].copies[copy].buffer->GetStatus(&status);
    return (status & win::DSBSTATUS_PLAYING) != 0;
  }
  // Gives an empty string when no box was shown, because back() on an empty list is undefined.
  static std::string LastBox() {
    const auto& boxes = plat::test::MessageBoxes();
    return boxes.empty() ? std::string() : boxes.back().text;
  }
  ProgramFolder folder_;
};

TEST_F(SoundObjects, LoadFillsTheLowestFreeSlotWithItsCopies) {
  ASSERT_EQ(SoundDevice.SoundEnabled, 1);
  const int32_t a = Load(3);
  const int32_t b = Load(1);
  ASSERT_EQ(a, 0);
  ASSERT_EQ(b, 1);
  const SoundObject& o = SoundObjectTable[a];
  EXPECT_EQ(o.inUse, 1);
  EXPECT_EQ(o.copyCount, 3);
  // An echoStep of 0 means that an echo is possible but idle, while -1 marks an object that has
  // none, as with the single copy in b.
  EXPECT_EQ(o.echoStep, 0);
  EXPECT_EQ(SoundObjectTable[b].echoStep, -1);
  EXPECT_EQ(o.baseFrequency, 22050u);
  EXPECT_EQ(std::string(o.name), folder_.Rel("tone.wav"));
  for (int c = 0; c < 3; ++c) {
    EXPECT_NE(o.copies[c].buffer, nullptr);
    EXPECT_EQ(o.copies[c].frequency, 22050u);
  }
  EXPECT_EQ(o.copies[3].buffer, nullptr);
  omSound::FreeObject(a);
  EXPECT_EQ(SoundObjectTable[a].inUse, 0);
  // A freed slot goes back to a copy count of 1, not 0.
  EXPECT_EQ(SoundObjectTable[a].copyCount, 1);
  EXPECT_EQ(SoundObjectTable[a].copies[0].buffer, nullptr);
  // Slot 1 is still taken, so getting 0 shows that the search starts from the bottom and reuses
  // the freed slot.
  EXPECT_EQ(Load(2), 0);
}

TEST_F(SoundObjects, RotatingPlaysTakeTheCopiesInTurn) {
  const int32_t s = Load(3);
  ASSERT_GE(s, 0) << "the set-up failed";
  const int32_t expected[] = {0, 1, 2, 0};
  for (int32_t copy : expected) {
    // Stopping all copies first leaves only the newly started one playing, which makes the check
    // of every copy below exact.
    omSound::Stop(s, -1);
    omSound::Play(s, -1);
    for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(Playing(s, c), c == copy) << "play on copy " << copy;
  }
  omSound::Stop(s, -1);
  omSound::Play(s, 2);
  EXPECT_TRUE(Playing(s, 2));
  // The plays on 0, 1, 2 and 0 left the rotation at 1, and naming copy 2 must not change that.
  EXPECT_EQ(SoundObjectTable[s].nextCopy, 1) << "a named copy does not move the rotation";
  EXPECT_EQ(SoundObjectTable[s].loop, 0);
}

TEST_F(SoundObjects, PlayOnceEndsAndPlayLoopRepeats) {
  const int32_t s = Load(2);
  ASSERT_GE(s, 0) << "the set-up failed";
  omSound::Play(s, 0);
  omSound::PlayLoop(s, 1);
  EXPECT_EQ(SoundObjectTable[s].loop, 1);
  // 1500 ms is past the end of the one-second tone: the single play is over and the loop is in its
  // second pass.
  plat::test::AdvanceClock(1500);
  EXPECT_FALSE(Playing(s, 0));
  EXPECT_TRUE(Playing(s, 1));
  omSound::Stop(s, 1);
  EXPECT_FALSE(Playing(s, 1));
  EXPECT_EQ(omSound::GetPosition(s), 0u);
}

TEST_F(SoundObjects, PauseSavesThePositionAndContinuesFromIt) {
  const int32_t s = Load(1);
  ASSERT_GE(s, 0) << "the set-up failed";
  omSound::PlayLoop(s, 0);
  plat::test::AdvanceClock(300);
  omSound::Pause(s, -1);
  EXPECT_FALSE(Playing(s, 0));
  const uint32_t saved = SoundObjectTable[s].copies[0].savedPosition;
  // 300 ms at 22050 Hz is 6615 samples, and positions count bytes, so 13230.
  EXPECT_EQ(saved, 6615u * 2);
  plat::test::AdvanceClock(5000);
  // The same call resumes a paused copy. The 5000 ms spent paused must not move the position.
  omSound::Pause(s, -1);
  EXPECT_TRUE(Playing(s, 0));
  plat::test::AdvanceClock(200);
  // Only the 200 ms since the resume are added: 4410 more samples.
  EXPECT_EQ(omSound::GetPosition(s), (6615u + 4410u) * 2);
  plat::test::AdvanceClock(1000);
  // The tone has now run 1500 ms in all, so a copy resumed without looping would have ended.
  EXPECT_TRUE(Playing(s, 0)) << "resumed looping, as it was started";
}

TEST_F(SoundObjects, FrequencyPanAndVolumeStayInTheirRanges) {
  const int32_t s = Load(4);
  struct Step {
    const char* what;
    void (*apply)(int32_t);
    uint32_t frequency;
  } steps[] = {
      {"-5", [](int32_t o) { omSound::ChangeFrequency(o, -5, 0); }, 21550},
      {"-300", [](int32_t o) { omSound::ChangeFrequency(o, -300, 0); }, 100},
      {"base + 1000", [](int32_t o) { omSound::SetFrequency(o, 1000, 0); }, 100000},
      {"change past the top", [](int32_t o) { omSound::ChangeFrequency(o, 2147483647, 0); }, 100000},
      {"base - 1000", [](int32_t o) { omSound::SetFrequency(o, -1000, 0); }, 100},
      {"reset", [](int32_t o) { omSound::ResetFrequency(o, 0); }, 22050},
  };
  for (const Step& step : steps) {
    step.apply(s);
    EXPECT_EQ(SoundObjectTable[s].copies[0].frequency, step.frequency) << step.what;
    win::DWORD f = 0;
    // The buffer is asked as well, since the table could hold the right value without the device
    // having received it.
    SoundObjectTable[s].copies[0].buffer->GetFrequency(&f);
    EXPECT_EQ(f, step.frequency) << step.what;
  }

  omSound::SetVolume(s, 5, -1);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(SoundObjectTable[s].copies[c].volume, 0);
  // Volume is given in dB and stored in hundredths, so -200 would be -20000 and is held at -10000.
  // The 5 above was likewise held at 0, because a buffer can only be attenuated.
  omSound::ChangeVolume(s, -200, 0);
  EXPECT_EQ(SoundObjectTable[s].copies[0].volume, -10000);
  win::LONG v = 0;
  SoundObjectTable[s].copies[0].buffer->GetVolume(&v);
  EXPECT_EQ(v, -10000);

  omSound::SetPan(s, 50, 2);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(SoundObjectTable[s].copies[c].pan, c == 2 ? 5000 : 0);
  omSound::Play(s, -1);  // next copy is now 1
  // For the shaping calls -2 means the next copy of the rotation and -1 means all copies, so only
  // copy 1 moves here.
  omSound::SetPan(s, -20, -2);
  EXPECT_EQ(SoundObjectTable[s].copies[1].pan, -2000);
  EXPECT_EQ(SoundObjectTable[s].copies[0].pan, 0);
  // Copy 0 goes from 0 to 15000 and copy 1 from -2000 to 13000; both are held at 10000.
  omSound::ChangePan(s, 150, -1);
  EXPECT_EQ(SoundObjectTable[s].copies[0].pan, 10000);
  EXPECT_EQ(SoundObjectTable[s].copies[1].pan, 10000);
  omSound::PanLeft(s, 3);
  EXPECT_EQ(SoundObjectTable[s].copies[3].pan, -10000);
  omSound::CenterPan(s, -1);
  EXPECT_EQ(SoundObjectTable[s].copies[3].pan, 0);
}

TEST_F(SoundObjects, EchoRepeatsOnTheFollowingCopiesEachQuieter) {
  const int32_t s = Load(4);
  ASSERT_GE(s, 0) << "the set-up failed";
  omSound::SetVolume(s, -5, -1);  // the echo start resets it
  FrameState.FrameSeconds = 0.05f;
  omSound::Play(s, -2);
  EXPECT_EQ(SoundObjectTable[s].echoStep, 1);
  EXPECT_TRUE(Playing(s, 0));
  EXPECT_EQ(SoundObjectTable[s].copies[0].volume, 0);
  std::vector<int> firedAt;
  for (int frame = 1; frame <= 20; ++frame) {
    // Echo does not report whether it fired. A repeat plays the next copy and moves the rotation
    // on, so a changed nextCopy reveals it, and the value from before the call names the copy that
    // played.
    const int32_t before = SoundObjectTable[s].nextCopy;
    omSound::Echo(s, 250, 3, 10);
    if (SoundObjectTable[s].nextCopy != before) {
      firedAt.push_back(frame);
      EXPECT_TRUE(Playing(s, before));
      // Each repeat is 10 dB below the one before: -1000, -2000, -3000.
      EXPECT_EQ(SoundObjectTable[s].copies[before].volume, -1000 * static_cast<int>(firedAt.size()));
    }
  }
  // Frames of 50 ms reach 250 ms on every fifth call. The loop runs on to frame 20 to show that no
  // fourth repeat comes.
  EXPECT_EQ(firedAt, (std::vector<int>{5, 10, 15}));
  EXPECT_EQ(SoundObjectTable[s].echoStep, 0);
  EXPECT_EQ(SoundObjectTable[s].loop, 0);
}

// An echo's start puts every copy back to the base frequency, the centre and
// full volume, not just the copy it plays; a plain play of the next copy (-1)
// or an object without an echo (mix 1) changes none of them.
TEST_F(SoundObjects, StartingAnEchoResetsEveryCopy) {
  struct Case {
    int32_t mix, copy;
    bool resets;
  };
  for (const Case c : {Case{4, -2, true}, Case{4, -1, false}, Case{1, -2, false}}) {
    SCOPED_TRACE(testing::Message() << "mix " << c.mix << " copy " << c.copy);
    const int32_t s = Load(c.mix);
    ASSERT_GE(s, 0) << "the set-up failed";
    const uint32_t base = SoundObjectTable[s].baseFrequency;
    // Every copy gets its own values, none of them a default, so a reset that skips a copy or hits
    // the wrong one is visible.
    for (int32_t i = 0; i < c.mix; ++i) {
      omSound::SetFrequency(s, 13 + 7 * i, i);
      omSound::SetPan(s, -9 + 4 * i, i);
      omSound::SetVolume(s, -3 - 2 * i, i);
    }
    SoundObjectTable[s].nextCopy = c.mix - 1;  // the echo plays the last copy; the others only reset
    omSound::Play(s, c.copy);
    for (int32_t i = 0; i < c.mix; ++i) {
      const SoundCopy& k = SoundObjectTable[s].copies[i];
      win::DWORD heard = 0;
      k.buffer->GetFrequency(&heard);
      // Without a reset the offsets stay: copy 1 was set 13 + 7 = 20 steps above the base, so
      // 22050 + 2000 = 24050.
      EXPECT_EQ(k.frequency, c.resets ? base : base + 1300u + 700u * i) << "copy " << i;
      EXPECT_EQ(heard, k.frequency) << "copy " << i;
      EXPECT_EQ(k.pan, c.resets ? 0 : (-9 + 4 * i) * 100) << "copy " << i;
      EXPECT_EQ(k.volume, c.resets ? 0 : (-3 - 2 * i) * 100) << "copy " << i;
    }
    omSound::FreeObject(s);
  }
}

TEST_F(SoundObjects, EchoTimerStartsAgainFromZeroAtEachRepeat) {
  // Frame times that do not divide the 250 ms interval: the time past the interval is dropped
  // (a carried remainder would fire the second repeat at frame 5 for 100 ms frames), and a
  // timer that reaches the interval exactly fires.
  struct Case {
    float seconds;
    std::vector<int> firedAt;
  };
  // With 70 ms frames the fourth call reaches 280 ms and the timer restarts from 0, giving 4, 8
  // and 12. Carrying the remainder would bring the third repeat forward to frame 11. Frames of 125
  // ms reach exactly 250 at the second call.
  const Case cases[] = {{0.1f, {3, 6, 9}}, {0.07f, {4, 8, 12}}, {0.125f, {2, 4, 6}}};
  for (const Case& c : cases) {
    const int32_t s = Load(4);
    ASSERT_GE(s, 0) << "the set-up failed";
    FrameState.FrameSeconds = c.seconds;
    omSound::Play(s, -2);
    std::vector<int> firedAt;
    for (int frame = 1; frame <= 14; ++frame) {
      const int32_t before = SoundObjectTable[s].nextCopy;
      omSound::Echo(s, 250, 3, 10);
      if (SoundObjectTable[s].nextCopy != before) firedAt.push_back(frame);
    }
    EXPECT_EQ(firedAt, c.firedAt) << c.seconds << " s frames";
    omSound::FreeObject(s);
  }
}

TEST_F(SoundObjects, EchoSweepMovesThePanOnlyWhenARepeatFires) {
  const int32_t s = Load(4);
  ASSERT_GE(s, 0) << "the set-up failed";
  FrameState.FrameSeconds = 0.05f;
  omSound::PlayLoop(s, -2);
  // The sweep may start to either side, so the expected pans are multiplied by the direction found
  // here.
  const int32_t d = SoundObjectTable[s].echoPanDirection;
  ASSERT_TRUE(d == 1 || d == -1);
  std::vector<int32_t> pans;
  for (int frame = 1; frame <= 15; ++frame) {
    const int32_t next = SoundObjectTable[s].nextCopy;
    omSound::EchoSweep(s, 250, 3, 2, 10);
    if (SoundObjectTable[s].nextCopy != next) pans.push_back(SoundObjectTable[s].copies[next].pan);
  }
  // +-50 per repeat, held at +-30 dB where the direction turns.
  EXPECT_EQ(pans, (std::vector<int32_t>{3000 * d, -2000 * d, -3000 * d}));
  // The start took copy 0, so the three repeats landed on copies 1, 2 and 3.
  EXPECT_TRUE(Playing(s, 3)) << "repeats of a looping start loop";
}

TEST_F(SoundObjects, StopWithANegativeCopyEndsTheEcho) {
  const int32_t s = Load(3);
  ASSERT_GE(s, 0) << "the set-up failed";
  omSound::Play(s, -2);
  omSound::Stop(s, -1);
  EXPECT_EQ(SoundObjectTable[s].echoStep, 0);
  // A one-second frame is far beyond the 10 ms interval, so an echo that was still running would
  // fire on the very next call.
  FrameState.FrameSeconds = 1.0f;
  const int32_t next = SoundObjectTable[s].nextCopy;
  omSound::Echo(s, 10, 3, 1);
  EXPECT_EQ(SoundObjectTable[s].nextCopy, next);
}

TEST_F(SoundObjects, NegativeMixHasNoEchoUntilTheDeviceIsRebuilt) {
  const int32_t s = Load(-3);
  ASSERT_GE(s, 0) << "the set-up failed";
  EXPECT_EQ(SoundObjectTable[s].copyCount, 3);
  EXPECT_EQ(SoundObjectTable[s].echoStep, -1);
  omSound::Play(s, -2);
  EXPECT_EQ(SoundObjectTable[s].echoStep, -1);
  EXPECT_EQ(SoundObjectTable[s].nextCopy, 1) << "-2 plays the next copy like -1";
  omSound::Release();
  omSound::Restore();
  // The rebuild keeps the three copies but not the negative sign: the object comes back able to
  // echo. Code that relies on a negative mix to prevent echoes cannot count on it after a rebuild.
  EXPECT_EQ(SoundObjectTable[s].echoStep, 0);
  EXPECT_EQ(SoundObjectTable[s].copyCount, 3);
}

TEST_F(SoundObjects, MixZeroIsLoadedButPlaysAndShapesNothing) {
  const int32_t s = Load(0);
  ASSERT_GE(s, 0);
  // The slot is in use but has no copy to address, so the calls below must return without touching
  // a buffer or moving the rotation.
  EXPECT_EQ(SoundObjectTable[s].copyCount, 0);
  omSound::Play(s, -1);
  omSound::PlayLoop(s, -2);
  omSound::Pause(s, -1);
  omSound::SetVolume(s, -3, -2);
  omSound::Echo(s, 1, 1, 1);
  EXPECT_EQ(omSound::GetPosition(s), 0u);
  EXPECT_EQ(SoundObjectTable[s].nextCopy, 0);
  EXPECT_TRUE(plat::test::MessageBoxes().empty());
}

TEST_F(SoundObjects, OutOfRangeObjectsAndCopiesAreIgnored) {
  const int32_t s = Load(2);
  for (int32_t bad : {-1, 70, 1000}) {
    omSound::Play(bad, 0);
    omSound::SetPan(bad, 10, -1);
    omSound::FreeObject(bad);
    EXPECT_EQ(omSound::GetPosition(bad), 0u);
  }
  // Copies 5 and 9 are beyond the two that this object has. The call is dropped, not redirected to
  // an existing copy.
  omSound::Play(s, 5);
  omSound::SetVolume(s, -10, 9);
  EXPECT_FALSE(Playing(s, 0));
  EXPECT_FALSE(Playing(s, 1));
}

TEST_F(SoundObjects, FailuresAreReportedWithTheirTexts) {
  struct Case {
    const char* what;
    std::function<int32_t()> load;
    const char* text;
  };
  const std::string longName = folder_.Rel("a-name-far-longer-than-thirty.wav");
  // The wave data is valid here, so the length of the name is the only thing that can fail.
  folder_.Write("a-name-far-longer-than-thirty.wav", soundtest::MakeWav(1, 8000, 8, std::vector<uint8_t>(8, 0x80)));
  folder_.Write("adpcm.wav", soundtest::MakeWav(1, 8000, 4, std::vector<uint8_t>(8, 0)));
  const Case cases[] = {
      {"mix", [&] { return Load(11); }, "omSound::LoadObject : ミックス数が多過ぎます"},
      {"mix -11", [&] { return Load(-11); }, "omSound::LoadObject : ミックス数が多過ぎます"},
      {"missing", [&] { return omSound::LoadObject(folder_.Rel("none.wav").c_str(), 1); },
       "omSound::LoadObject : WAVEリソースが見つかりません"},
      {"unplayable", [&] { return omSound::LoadObject(folder_.Rel("adpcm.wav").c_str(), 1); },
       "omSound::LoadObject : サウンドバッファが生成できません"},
      {"long name", [&] { return omSound::LoadObject(longName.c_str(), 1); },
       "omSound::LoadObject : ファイル名またはリソース名が長すぎます"},
      {"path longer than its buffer", [&] { return omSound::LoadObject(std::string(300, 'x').c_str(), 1); },
       "omSound::LoadObject : WAVEリソースが見つかりません"},
  };
  for (const Case& c : cases) {
    // Boxes pile up across calls; clearing them first makes sure that the text checked belongs to
    // this case.
    plat::test::ClearMessageBoxes();
    EXPECT_EQ(c.load(), -1) << c.what;
    EXPECT_EQ(LastBox(), c.text) << c.what;
    EXPECT_EQ(plat::test::MessageBoxes().back().title, "エラー発生");
  }
  // The sound with the long name stayed loaded, without a name; the failed buffer left its slot free.
  EXPECT_EQ(SoundObjectTable[0].inUse, 1);
  EXPECT_EQ(SoundObjectTable[0].name[0], '\0');
  EXPECT_EQ(SoundObjectTable[1].inUse, 0);
  EXPECT_EQ(omSystem::HasError(), 1);
}

TEST_F(SoundObjects, SeventyObjectsAtMost) {
  // Stops at the first wrong index, since the refusal below means something only if every slot is
  // really full.
  for (int32_t i = 0; i < SoundObjectCount; ++i) ASSERT_EQ(Load(1), i);
  EXPECT_EQ(Load(1), -1);
  EXPECT_EQ(LastBox(), "omSound::LoadObject : オブジェクト数が多過ぎます");
}

TEST_F(SoundObjects, WaveResourcesAreUsedWhenThereIsNoFile) {
  const std::string image = soundtest::MakeWav(2, 11025, 8, std::vector<uint8_t>(400, 0x90));
  plat::RegisterResource("WAVE", "CHIME", std::span(reinterpret_cast<const uint8_t*>(image.data()), image.size()));
  // The lower-case name finds the resource registered as CHIME, so the lookup ignores case.
  const int32_t s = omSound::LoadObject("chime", 2);
  ASSERT_GE(s, 0);
  EXPECT_EQ(SoundObjectTable[s].baseFrequency, 11025u);
  std::string lying = image;
  // In a plain 44-byte header the data length starts at byte 40, low byte first: 0x10 and 0x27
  // make 0x2710, or 10000 bytes, against 400 bytes of data.
  lying[40] = '\x10';  // claims 0x110 + more bytes than the resource holds
  lying[41] = '\x27';
  plat::RegisterResource("WAVE", "BROKEN", std::span(reinterpret_cast<const uint8_t*>(lying.data()), lying.size()));
  EXPECT_EQ(omSound::LoadObject("BROKEN", 1), -1);
  EXPECT_EQ(LastBox(), "omSound::LoadObject : WAVEリソースが見つかりません");
  // The registrations refer to local strings and outlive the fixture, so they are removed before
  // the strings go.
  plat::ClearResources();
}

TEST_F(SoundObjects, RebuiltDeviceKeepsEverySettingAndPlaysAgain) {
  const int32_t s = Load(2);
  ASSERT_GE(s, 0) << "the set-up failed";
  omSound::SetVolume(s, -12, 1);
  omSound::SetPan(s, 30, 1);
  omSound::ChangeFrequency(s, 20, 1);
  omSound::PlaySystemSound("SystemAsterisk");
  ASSERT_EQ(SoundDevice.SoundEnabled, 1);
  // Fetched only after the system sound has played, because a rebuild replaces the buffers and an
  // earlier pointer would be stale.
  win::IDirectSoundBuffer* b = SoundObjectTable[s].copies[1].buffer;
  ASSERT_NE(b, nullptr);
  win::LONG volume = 0, pan = 0;
  win::DWORD frequency = 0;
  b->GetVolume(&volume);
  b->GetPan(&pan);
  b->GetFrequency(&frequency);
  EXPECT_EQ(volume, -1200);
  EXPECT_EQ(pan, 3000);
  // 22050 plus 20 steps of 100 Hz.
  EXPECT_EQ(frequency, 24050u);
  omSound::Play(s, 1);
  EXPECT_TRUE(Playing(s, 1));
}

TEST_F(SoundObjects, RestoreWithoutReleaseLeavesNoOldBufferPlaying) {
  const int32_t s = Load(1);
  omSound::PlayLoop(s, 0);
  omSound::Restore();
  ASSERT_NE(SoundObjectTable[s].copies[0].buffer, nullptr);
  EXPECT_FALSE(Playing(s, 0));
  // The table no longer leads to the old buffer, so only the mixed output can tell whether it
  // still plays. The tone is a constant 1000, so any leftover would give a peak above 0.
  plat::test::RecordAudio(true);
  plat::test::AdvanceClock(200);
  const std::vector<int16_t> mix = plat::test::TakeRecordedAudio();
  ASSERT_FALSE(mix.empty());
  EXPECT_EQ(soundtest::Peak(mix, 0), 0) << "the buffer made before the rebuild still plays";
}

TEST_F(SoundObjects, SelectFormatSetsThePrimaryFormatAndReloads) {
  const int32_t s = Load(1);
  struct Case {
    int32_t channels, rate;
    uint16_t bits;
    win::DWORD hz, average;
    win::WORD align;
  } cases[] = {{2, 44, 16, 44100, 176400, 4}, {1, 22, 8, 22050, 22050, 1}, {2, 48000, 16, 48000, 192000, 4},
               {1, 11, 16, 11025, 22050, 2}, {2, 8, 8, 8000, 16000, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(omSound::SelectFormat(c.channels, c.rate, c.bits), 1);
    win::WAVEFORMATEX f{};
    SoundDevice.PrimaryBuffer->GetFormat(&f, sizeof f, nullptr);
    EXPECT_EQ(f.nChannels, c.channels);
    EXPECT_EQ(f.nSamplesPerSec, c.hz);
    EXPECT_EQ(f.nBlockAlign, c.align);
    EXPECT_EQ(f.nAvgBytesPerSec, c.average);
    EXPECT_EQ(f.wBitsPerSample, c.bits);
    // A format change reloads the objects, so the buffer has to be looked up again in the table
    // after every call.
    ASSERT_NE(SoundObjectTable[s].copies[0].buffer, nullptr);
  }
  EXPECT_EQ(omSound::SelectFormat(2, 96000, 16), 0);
  EXPECT_EQ(LastBox(), "omSound::SelectFormat : 再生フォーマットを変更できません");
  omSound::Play(s, 0);
  EXPECT_TRUE(Playing(s, 0)) << "objects stay playable after a refused format";
}

// Stands outside the fixture because its SetUp starts sound, and this test needs a layer started
// without any.
TEST(SoundDisabled, EveryOperationDoesNothing) {
  plat::Options options;
  options.headless = true;
  options.noSound = true;
  std::string error;
  ASSERT_TRUE(plat::Start(options, error));
  EXPECT_EQ(omSound::Init(), 0);
  omSound::ClearObjects();
  EXPECT_EQ(SoundDevice.SoundEnabled, 0);
  EXPECT_EQ(omSound::LoadObject("x.wav", 1), -1);
  EXPECT_EQ(omSound::LoadPack("x.wav", 1), -1);
  EXPECT_EQ(omSound::LoadStream("x.wav", 0), -1);
  EXPECT_EQ(omSound::Streaming(), 0);
  EXPECT_EQ(omSound::ResetStream(0), 0);
  // Unlike the loads, which return -1, this reports success although there is no device to change.
  EXPECT_EQ(omSound::SelectFormat(2, 44, 16), 1);
  EXPECT_EQ(omSound::GetPosition(0), 0u);
  omSound::Play(0, -1);
  omSound::Restore();
  omSound::Release();
  // Even the failed loads stay silent: without sound the program runs on and shows no error boxes.
  EXPECT_TRUE(plat::test::MessageBoxes().empty());
  // No fixture cleans up here, so the test resets the layer itself for whichever test runs next.
  plat::test::Reset();
}

}  // namespace
