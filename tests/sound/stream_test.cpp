// Streaming: ring and chunk sizes, the refill read sizes, a seamless loop and
// the silent end of a stream started to play once, all on the null device.
#include <gtest/gtest.h>

#include <filesystem>

#include "om/shell.h"
#include "om/sound.h"
#include "plat/test.h"
#include "sound/sound_support.h"

namespace {

using soundtest::ProgramFolder;

// Frame i of the test streams: a value that tells where in the data it came from.
int16_t Marker(uint32_t i) { return static_cast<int16_t>(static_cast<int32_t>(i % 20011) - 10005); }

std::vector<uint8_t> Marked(uint32_t frames) {
  std::vector<int16_t> s(frames);
  for (uint32_t i = 0; i < frames; ++i) s[i] = Marker(i);
  return soundtest::Samples16(s);
}

class Streams : public testing::Test {
 protected:
  void SetUp() override {
    soundtest::StartSound();
    plat::test::SetAutoClock(false);
  }
  void TearDown() override { omSound::Release(); }

  // One pack with one entry "S.WAV" of 16-bit mono at `rate` with `bytes` of data.
  int32_t LoadOne(uint32_t rate, std::vector<uint8_t> data, int32_t loopOffset) {
    folder_.Write("S.WAV", soundtest::MakeWav(1, rate, 16, data));
    folder_.Write("pad.wav", soundtest::MakeWav(1, 8000, 8, std::vector<uint8_t>(3, 0x80)));
    omSound::AppendToPack(folder_.Rel("s.pak").c_str(), folder_.Rel("pad.wav").c_str());
    omSound::AppendToPack(folder_.Rel("s.pak").c_str(), folder_.Rel("S.WAV").c_str());
    omSound::SetPack(folder_.Rel("s.pak").c_str());
    return omSound::LoadStream("s.wav", loopOffset);
  }

  // Runs frames of 1/60 s (16, 17, 17 ms) with one Streaming call each; returns the refill sizes.
  std::vector<uint32_t> Run(int32_t object, uint32_t frames) {
    std::vector<uint32_t> reads;
    const SoundStream& s = SoundObjectTable[object].stream;
    for (uint32_t f = 0; f < frames; ++f) {
      plat::test::AdvanceClock(f % 3 == 0 ? 16 : 17);
      const uint32_t before = s.writePosition;
      EXPECT_EQ(omSound::Streaming(), 1);
      if (s.writePosition != before) reads.push_back((s.writePosition + s.bufferSize - before) % s.bufferSize);
    }
    return reads;
  }

  static bool Playing(int32_t object) {
    win::DWORD status = 0;
    SoundObjectTable[object].copies[0].buffer->GetStatus(&status);
    return (status & win::DSBSTATUS_PLAYING) != 0;
  }

  ProgramFolder folder_;
};

TEST_F(Streams, LoadHoldsTwoSecondsInAFourSecondRing) {
  const int32_t s = LoadOne(22050, Marked(22050 * 6), 1000);
  ASSERT_GE(s, 0);
  const SoundStream& st = SoundObjectTable[s].stream;
  EXPECT_EQ(st.dataSize, 22050u * 12);
  EXPECT_EQ(st.chunkSize, 88200u);
  EXPECT_EQ(st.bufferSize, 176400u);
  EXPECT_EQ(st.writePosition, 88200u);
  EXPECT_EQ(st.triggerPosition, 0u);
  EXPECT_EQ(st.consumed, 88200u);
  EXPECT_EQ(st.endMark, -1);
  // The second entry's data begins after the first entry (4+8+4+18+3) and its own header (4+6+4+18).
  EXPECT_EQ(st.dataStart, 37u + 32u);
  EXPECT_EQ(st.loopPosition, st.dataStart + 1000);
  EXPECT_EQ(st.filePosition, st.dataStart + 88200);
  EXPECT_EQ(SoundObjectTable[s].copyCount, 1);
  EXPECT_EQ(SoundObjectTable[s].echoStep, -1);
  EXPECT_EQ(SoundObjectTable[s].fromPack, 1);
}

TEST_F(Streams, ShortEntriesLoadAsPlainPackObjects) {
  const int32_t s = LoadOne(22050, Marked(22050 * 4), 0);
  ASSERT_GE(s, 0);
  EXPECT_EQ(SoundObjectTable[s].stream.dataSize, 0u);
  EXPECT_EQ(SoundObjectTable[s].copyCount, 1);
  omSound::Play(s, -1);
  EXPECT_EQ(omSound::Streaming(), 1);
  EXPECT_TRUE(Playing(s));
}

TEST_F(Streams, ReadSizesForFiveAndFourPointSixChunks) {
  // 44100 Hz mono: a chunk is 176400 bytes.
  const struct {
    uint32_t dataBytes;
    std::vector<uint32_t> reads;
  } cases[] = {
      {5 * 176400, {176400, 176400, 176400, 88200, 88200}},
      {4 * 176400 + 105840, {176400, 176400, 141120, 141120}},
  };
  for (const auto& c : cases) {
    soundtest::StartSound();
    plat::test::SetAutoClock(false);
    ProgramFolder folder;
    folder.Write("S.WAV", soundtest::MakeWav(1, 44100, 16, Marked(c.dataBytes / 2)));
    omSound::AppendToPack(folder.Rel("s.pak").c_str(), folder.Rel("S.WAV").c_str());
    omSound::SetPack(folder.Rel("s.pak").c_str());
    const int32_t s = omSound::LoadStream("S.WAV", 0);
    ASSERT_GE(s, 0);
    omSound::PlayLoop(s, -1);
    std::vector<uint32_t> reads = Run(s, 60 * static_cast<uint32_t>(c.dataBytes / 88200) - 60);
    ASSERT_GE(reads.size(), c.reads.size());
    reads.resize(c.reads.size());
    EXPECT_EQ(reads, c.reads) << c.dataBytes;
    omSound::Release();
  }
}

TEST_F(Streams, LoopingStreamRepeatsFromTheLoopPositionWithoutAGap) {
  const uint32_t frames = 44100 * 5 + 12345;
  const uint32_t loopFrame = 30000;
  const int32_t s = LoadOne(44100, Marked(frames), static_cast<int32_t>(loopFrame * 2));
  ASSERT_GE(s, 0);
  plat::test::RecordAudio(true);
  omSound::PlayLoop(s, -1);
  Run(s, 60 * 14);
  const std::vector<int16_t> mix = plat::test::TakeRecordedAudio();
  ASSERT_GT(mix.size(), 2u * 44100 * 13);
  uint32_t wrong = 0, firstWrong = 0;
  for (uint32_t i = 0; i < mix.size() / 2; ++i) {
    const uint32_t at = i < frames ? i : loopFrame + (i - frames) % (frames - loopFrame);
    if (mix[2 * i] != Marker(at) && wrong++ == 0) firstWrong = i;
  }
  EXPECT_EQ(wrong, 0u) << "first wrong output frame " << firstWrong;
  EXPECT_TRUE(Playing(s));
}

TEST_F(Streams, StreamPlayedOnceEndsWithSilenceAndStops) {
  const uint32_t frames = 44100 * 6;
  const int32_t s = LoadOne(44100, soundtest::Constant16(frames, 3000), 0);
  ASSERT_GE(s, 0);
  plat::test::RecordAudio(true);
  omSound::Play(s, -1);
  bool stopped = false;
  uint32_t runFrames = 0;
  for (; runFrames < 60 * 12 && !stopped; ++runFrames) {
    Run(s, 1);
    stopped = !Playing(s);
  }
  ASSERT_TRUE(stopped);
  const std::vector<int16_t> mix = plat::test::TakeRecordedAudio();
  // Every frame of the data was heard, then only silence until the stop.
  ASSERT_GE(mix.size() / 2, frames);
  for (uint32_t i = 0; i < frames; ++i) ASSERT_EQ(mix[2 * i], 3000) << "frame " << i;
  for (size_t i = frames; i < mix.size() / 2; ++i) ASSERT_EQ(mix[2 * i], 0) << "frame " << i;
  EXPECT_LE(mix.size() / 2 - frames, 44100u / 30) << "stopped within two polls of the silence";
  EXPECT_EQ(omSound::GetPosition(s), 0u) << "stopped and rewound";
  EXPECT_EQ(SoundObjectTable[s].stream.endCountdown, 0);

  // Playing again starts from the beginning of the data.
  omSound::Play(s, -1);
  EXPECT_EQ(SoundObjectTable[s].stream.consumed, 176400u);
  Run(s, 10);
  EXPECT_TRUE(Playing(s));
}

TEST_F(Streams, StreamPlayedOnceWithAShortLoopTailStillStops) {
  // The loop tail (one second) is shorter than a chunk: the silent chunk's read
  // reaches the end of the data again, which must not start the countdown over.
  const uint32_t frames = 44100 * 6;
  const int32_t s = LoadOne(44100, soundtest::Constant16(frames, 3000), static_cast<int32_t>(2 * (frames - 44100)));
  ASSERT_GE(s, 0);
  plat::test::RecordAudio(true);
  omSound::Play(s, -1);
  bool stopped = false;
  for (uint32_t f = 0; f < 60 * 20 && !stopped; ++f) {
    Run(s, 1);
    stopped = !Playing(s);
  }
  ASSERT_TRUE(stopped) << "a stream played once must end";
  const std::vector<int16_t> mix = plat::test::TakeRecordedAudio();
  ASSERT_GE(mix.size() / 2, frames);
  for (size_t i = frames; i < mix.size() / 2; ++i) ASSERT_EQ(mix[2 * i], 0) << "frame " << i;
}

TEST_F(Streams, PausedStreamIsNotRefilled) {
  const int32_t s = LoadOne(22050, Marked(22050 * 8), 0);
  ASSERT_GE(s, 0) << "the set-up failed";
  omSound::PlayLoop(s, -1);
  Run(s, 5);
  omSound::Pause(s, -1);
  const SoundStream before = SoundObjectTable[s].stream;
  EXPECT_TRUE(Run(s, 300).empty());
  EXPECT_EQ(SoundObjectTable[s].stream.consumed, before.consumed);
  omSound::Pause(s, -1);
  EXPECT_TRUE(Playing(s));
  EXPECT_FALSE(Run(s, 150).empty());
}

TEST_F(Streams, LoopOffsetOutsideTheDataLoopsFromTheStart) {
  const int32_t s = LoadOne(22050, Marked(22050 * 6), 22050 * 12);
  ASSERT_GE(s, 0);
  EXPECT_EQ(SoundObjectTable[s].stream.loopPosition, SoundObjectTable[s].stream.dataStart);
  omSound::FreeObject(s);
  const int32_t t = omSound::LoadStream("s.wav", -5);
  ASSERT_GE(t, 0) << "the set-up failed";
  EXPECT_EQ(SoundObjectTable[t].stream.loopPosition, SoundObjectTable[t].stream.dataStart);
}

TEST_F(Streams, StreamsSurviveTheDeviceRebuild) {
  const int32_t s = LoadOne(22050, Marked(22050 * 6), 2000);
  omSound::SetVolume(s, -7, 0);
  omSound::Release();
  omSound::Restore();
  ASSERT_NE(SoundObjectTable[s].copies[0].buffer, nullptr);
  EXPECT_EQ(SoundObjectTable[s].stream.loopPosition - SoundObjectTable[s].stream.dataStart, 2000u);
  win::LONG v = 0;
  SoundObjectTable[s].copies[0].buffer->GetVolume(&v);
  EXPECT_EQ(v, -700);
  omSound::PlayLoop(s, 0);
  EXPECT_FALSE(Run(s, 5).empty());
}

TEST_F(Streams, RebuildKeepsThePackTheGameChose) {
  // A stream from one pack, then an object from a second pack chosen afterwards.
  const int32_t s = LoadOne(22050, Marked(22050 * 6), 0);
  ASSERT_GE(s, 0);
  folder_.Write("B.WAV", soundtest::MakeWav(1, 22050, 16, soundtest::Constant16(100, 700)));
  omSound::AppendToPack(folder_.Rel("other.pak").c_str(), folder_.Rel("B.WAV").c_str());
  omSound::SetPack(folder_.Rel("other.pak").c_str());
  const int32_t b = omSound::LoadPack("b.wav", 2);
  ASSERT_GE(b, 0);
  plat::test::ClearMessageBoxes();
  omSound::Release();
  omSound::Restore();
  EXPECT_TRUE(plat::test::MessageBoxes().empty());
  EXPECT_NE(SoundObjectTable[b].copies[1].buffer, nullptr);
  EXPECT_NE(SoundObjectTable[s].copies[0].buffer, nullptr);
  omSound::FreeObject(b);
  EXPECT_EQ(omSound::LoadPack("b.wav", 1), b) << "the chosen pack is still the second one";
}

TEST_F(Streams, FailuresAreReportedWithTheirTexts) {
  ASSERT_GE(LoadOne(22050, Marked(22050 * 6), 0), 0);
  plat::test::ClearMessageBoxes();
  EXPECT_EQ(omSound::LoadStream("other.wav", 0), -1);
  EXPECT_EQ(plat::test::MessageBoxes().back().text, "omSound::LoadStream : WAVEファイルを読み込めません");
  omSound::SetPack(folder_.Rel("none.pak").c_str());
  EXPECT_EQ(omSound::LoadStream("s.wav", 0), -1);
  EXPECT_EQ(plat::test::MessageBoxes().back().text, "omSound::LoadStream : パックファイルが見つかりません");

  // The pack vanishes while the stream plays.
  omSound::PlayLoop(0, -1);
  std::filesystem::remove(folder_.Host("s.pak"));
  plat::test::AdvanceClock(20);
  EXPECT_EQ(omSound::Streaming(), 0);
  EXPECT_EQ(plat::test::MessageBoxes().back().text, "omSound::Streaming : パックファイルが見つかりません");
  EXPECT_EQ(omSound::ResetStream(0), 0);
  EXPECT_EQ(plat::test::MessageBoxes().back().text, "omSound::ResetStream : パックファイルが見つかりません");
}

}  // namespace

namespace {

// A stream started to play once still plays its ring buffer looping after a
// pause: the ring is four seconds long and refilled as it goes, so a resumed
// buffer played once would stop four seconds on with data left unplayed.
TEST_F(Streams, AStreamPlayedOnceResumesItsBufferLooping) {
  const int32_t s = LoadOne(22050, Marked(22050 * 10), 0);
  ASSERT_GE(s, 0);
  omSound::Play(s, -1);
  Run(s, 47);
  omSound::Pause(s, -1);
  Run(s, 31);
  omSound::Pause(s, -1);  // continue
  win::DWORD status = 0;
  SoundObjectTable[s].copies[0].buffer->GetStatus(&status);
  EXPECT_NE(status & win::DSBSTATUS_LOOPING, 0u);
  Run(s, 60 * 6);
  EXPECT_TRUE(Playing(s)) << "six seconds on, with data still to come";
  bool stopped = false;
  for (uint32_t f = 0; f < 60 * 10 && !stopped; ++f) {
    Run(s, 1);
    stopped = !Playing(s);
  }
  EXPECT_TRUE(stopped) << "played once, it still ends after its data";
}

TEST_F(Streams, APausedLoopingStreamResumesLoopingPastItsEnd) {
  // Six seconds of data: after the pause the stream must run through its end more than once.
  const int32_t s = LoadOne(22050, Marked(22050 * 6), 0);
  ASSERT_GE(s, 0);
  omSound::PlayLoop(s, -1);
  Run(s, 90);
  omSound::Pause(s, -1);
  Run(s, 120);
  omSound::Pause(s, -1);  // continue
  ASSERT_TRUE(Playing(s));
  const std::vector<uint32_t> reads = Run(s, 60 * 16);
  EXPECT_TRUE(Playing(s)) << "the resumed stream stopped at the end of its data instead of looping";
  EXPECT_GE(reads.size(), 7u) << "16 s of two-second refills";
  EXPECT_EQ(SoundObjectTable[s].stream.endCountdown, 0) << "a looping stream never counts down to its end";
}

}  // namespace
