// --audio-capture: the WAV file stays valid while it grows, stops at the format's
// size limit and reports a write that fails, each failure counted in the exit status.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plat/options.h"
#include "plat/platform.h"
#include "plat/test.h"
#include "support/test_game.h"
#include "win/dsound.h"
#include "win/user.h"

namespace {

struct WavSizes {
  size_t file = 0;
  uint32_t riff = 0, data = 0;
};

WavSizes Sizes(const std::string& path) {
  const std::string bytes = testgame::ReadFile(path);
  WavSizes s;
  s.file = bytes.size();
  if (bytes.size() >= 44) {
    std::memcpy(&s.riff, bytes.data() + 4, 4);
    std::memcpy(&s.data, bytes.data() + 40, 4);
  }
  return s;
}

class AudioCapture : public testing::Test {
 protected:
  void StartWith(const std::string& path) {
    plat::Options options;
    options.headless = true;
    options.audioCapture = path;
    std::string error;
    ASSERT_TRUE(plat::Start(options, error)) << error;
    plat::test::SetAutoClock(false);
    ASSERT_EQ(win::DirectSoundCreate(nullptr, &ds_, nullptr), win::DS_OK);
  }
  // Moves the clock; the null device mixes (and the capture takes) what it says has played.
  static void Play(uint32_t ms) {
    win::MessageBeep(0xFFFFFFFF);
    plat::test::AdvanceClock(ms);
    plat::test::TakeRecordedAudio();
  }
  void TearDown() override {
    if (ds_) ds_->Release();
    plat::test::SetAudioCaptureLimit(0);
    plat::test::Reset();
  }
  win::IDirectSound* ds_ = nullptr;
  testgame::TempDir dir_;
};

TEST_F(AudioCapture, TheHeaderCountsTheSamplesWhileTheFileGrows) {
  const std::string path = dir_.File("live.wav");
  StartWith(path);
  const uint32_t bytesPerSecond = plat::test::AudioRate() * 4;
  uint32_t last = 0;
  // 1.3 s in uneven steps, read back while the capture is still open.
  for (uint32_t step : {370u, 410u, 520u}) {
    Play(step);
    const WavSizes s = Sizes(path);
    EXPECT_EQ(s.file, 44u + s.data) << "the header counts exactly the samples in the file";
    EXPECT_EQ(s.riff, 36u + s.data);
    EXPECT_EQ(s.data % 4, 0u);
    EXPECT_GT(s.data, last) << "brought up to date after " << step << " ms";
    last = s.data;
  }
  // At most a quarter second of sound waits to be written.
  EXPECT_GE(last, bytesPerSecond * 13 / 10 - bytesPerSecond / 4);
  plat::Stop();
  EXPECT_FALSE(plat::OutputFailed());
  const WavSizes done = Sizes(path);
  EXPECT_EQ(done.file, 44u + done.data);
  EXPECT_GE(done.data, bytesPerSecond * 13 / 10 - 8);
}

TEST_F(AudioCapture, AFileAtTheSizeLimitStopsWithAMessageAndFailsTheRun) {
  const std::string path = dir_.File("full.wav");
  plat::test::SetAudioCaptureLimit(10'002);  // not a whole frame: 10000 bytes are kept
  StartWith(path);
  testing::internal::CaptureStderr();
  Play(500);
  Play(500);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("reached the WAV format's size limit"), std::string::npos) << err;
  plat::Stop();
  EXPECT_TRUE(plat::OutputFailed());
  const WavSizes s = Sizes(path);
  EXPECT_EQ(s.data, 10'000u);
  EXPECT_EQ(s.riff, 10'036u);
  EXPECT_EQ(s.file, 10'044u);
}

TEST_F(AudioCapture, AWriteThatFailsIsReportedAndFailsTheRun) {
  testing::internal::CaptureStderr();
  StartWith("/dev/full");  // every write: no space left on the device
  Play(400);
  plat::Stop();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("/dev/full could not be written (No space left on device)"), std::string::npos) << err;
  EXPECT_TRUE(plat::OutputFailed());
}

}  // namespace
