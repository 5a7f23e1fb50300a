// The DirectSound-shaped device on the headless null device: cursors follow
// the virtual clock, locks wrap, and the mixed output carries each buffer's
// frequency, pan and volume.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "plat/platform.h"
#include "plat/test.h"
#include "sound/sound_support.h"
#include "win/dsound.h"

namespace {

using namespace win;

// Checks sound buffers through the DirectSound interface while the test moves time by hand. The
// fixture resets the platform layer, turns the automatic clock off and then opens the device;
// buffers collected in made_ are released before the device. A typical test fills a buffer, plays
// it, advances the clock and then reads the cursor or the recorded mix, so results follow from
// elapsed milliseconds and the buffer's rate. The tests outside the fixture start or reset the
// layer themselves.
WAVEFORMATEX Pcm(WORD channels, DWORD rate, WORD bits) {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = channels;
  f.nSamplesPerSec = rate;
  f.wBitsPerSample = bits;
  // Derived, so the header agrees with itself: stereo 16-bit gives 4 bytes, mono 24-bit gives 3. A
  // format refused in a test is then refused for its own values, unless the test spoils a field
  // afterwards.
  f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  f.nAvgBytesPerSec = f.nBlockAlign * rate;
  return f;
}

// The control flags are needed by tests that set frequency, pan or volume; without them SetPan
// answers DSERR_CONTROLUNAVAIL.
constexpr DWORD ObjectFlags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;

class AudioDevice : public testing::Test {
 protected:
  void SetUp() override {
    plat::test::Reset();
    plat::test::SetAutoClock(false);
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds_, nullptr), DS_OK);
    ASSERT_NE(ds_, nullptr);
  }
  void TearDown() override {
    for (IDirectSoundBuffer* b : made_) b->Release();
    if (ds_) ds_->Release();
  }

  HRESULT Create(const WAVEFORMATEX& format, DWORD bytes, IDirectSoundBuffer** out, DWORD flags = ObjectFlags) {
    // The descriptor takes a non-const pointer, so it gets a local copy that lives until the call
    // returns.
    WAVEFORMATEX f = format;
    DSBUFFERDESC d{};
    d.dwSize = DSBUFFERDESC_SIZE;
    d.dwFlags = flags;
    d.dwBufferBytes = bytes;
    d.lpwfxFormat = &f;
    const HRESULT hr = ds_->CreateSoundBuffer(&d, out, nullptr);
    // Only a successful creation is recorded for TearDown, so tests must not release these buffers
    // themselves.
    if (SUCCEEDED(hr)) made_.push_back(*out);
    return hr;
  }

  IDirectSoundBuffer* Filled(const WAVEFORMATEX& format, const std::vector<uint8_t>& bytes) {
    IDirectSoundBuffer* b = nullptr;
    EXPECT_EQ(Create(format, static_cast<DWORD>(bytes.size()), &b), DS_OK);
    void* p1;
    void* p2;
    DWORD n1, n2;
    // A lock of the whole buffer from offset 0 cannot wrap, so all bytes lie in the first part and
    // the second needs no copy.
    EXPECT_EQ(b->Lock(0, static_cast<DWORD>(bytes.size()), &p1, &n1, &p2, &n2, 0), DS_OK);
    std::memcpy(p1, bytes.data(), n1);
    b->Unlock(p1, n1, p2, n2);
    return b;
  }

  // The position is in bytes, not frames.
  DWORD Cursor(IDirectSoundBuffer* b) {
    DWORD play = 0, write = 0;
    b->GetCurrentPosition(&play, &write);
    return play;
  }
  bool Playing(IDirectSoundBuffer* b) {
    DWORD status = 0;
    b->GetStatus(&status);
    // Tests the single bit, because a looping buffer has DSBSTATUS_LOOPING set as well.
    return (status & DSBSTATUS_PLAYING) != 0;
  }

  IDirectSound* ds_ = nullptr;
  std::vector<IDirectSoundBuffer*> made_;
};

TEST_F(AudioDevice, PlayCursorFollowsTheClockAtTheBufferFrequency) {
  // 44100 mono frames last 2 s at this rate, so the buffer does not run out during the test.
  IDirectSoundBuffer* b = Filled(Pcm(1, 22050, 16), soundtest::Constant16(44100, 0));
  b->Play(0, 0, 0);
  plat::test::AdvanceClock(500);
  EXPECT_EQ(Cursor(b), 22050u);  // 11025 frames of 2 bytes
  // The new rate counts from here on and the position is kept: 250 ms at 44100 Hz add 11025
  // frames, or 22050 bytes.
  b->SetFrequency(44100);
  plat::test::AdvanceClock(250);
  EXPECT_EQ(Cursor(b), 22050u + 22050u);
  EXPECT_TRUE(Playing(b));
  b->Stop();
  plat::test::AdvanceClock(1000);
  EXPECT_EQ(Cursor(b), 44100u) << "a stopped buffer keeps its position";
  EXPECT_FALSE(Playing(b));
}

TEST_F(AudioDevice, OneShotEndsAndLoopingWraps) {
  IDirectSoundBuffer* once = Filled(Pcm(1, 11025, 8), std::vector<uint8_t>(11025, 0x80));
  IDirectSoundBuffer* loop = Filled(Pcm(2, 11025, 16), std::vector<uint8_t>(11025 * 4, 0));
  once->Play(0, 0, 0);
  loop->Play(0, 0, DSBPLAY_LOOPING);
  // 11025 frames at 11025 Hz last 1000 ms, so the sound still plays at 999 ms and has ended at
  // 1001 ms.
  plat::test::AdvanceClock(999);
  EXPECT_TRUE(Playing(once));
  plat::test::AdvanceClock(2);
  EXPECT_FALSE(Playing(once));
  EXPECT_EQ(Cursor(once), 0u);
  plat::test::AdvanceClock(499);
  EXPECT_TRUE(Playing(loop));
  DWORD status = 0;
  loop->GetStatus(&status);
  EXPECT_TRUE(status & DSBSTATUS_LOOPING);
  // 1500 ms are 16537 whole frames; less one round of 11025 that leaves 5512, at 4 bytes each.
  EXPECT_EQ(Cursor(loop), 5512u * 4);  // 1.5 s into a 1 s loop
}

TEST_F(AudioDevice, PositionsAreSetInWholeFramesAndCheckedAgainstTheSize) {
  IDirectSoundBuffer* b = Filled(Pcm(2, 22050, 16), std::vector<uint8_t>(4000, 0));
  // Rounded down to the 4-byte frame: 1003 becomes 1000. The size itself, 4000, is the first
  // offset refused.
  EXPECT_EQ(b->SetCurrentPosition(1003), DS_OK);
  EXPECT_EQ(Cursor(b), 1000u);
  EXPECT_EQ(b->SetCurrentPosition(4000), DSERR_INVALIDPARAM);
}

TEST_F(AudioDevice, LockComesBackInTwoPartsWhenTheRangeWraps) {
  IDirectSoundBuffer* b = nullptr;
  ASSERT_EQ(Create(Pcm(1, 22050, 8), 100, &b), DS_OK);
  void* p1 = nullptr;
  void* p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  ASSERT_EQ(b->Lock(0, 100, &p1, &n1, &p2, &n2, 0), DS_OK);
  auto* base = static_cast<uint8_t*>(p1);
  EXPECT_EQ(n1, 100u);
  EXPECT_EQ(p2, nullptr);
  EXPECT_EQ(n2, 0u);
  b->Unlock(p1, n1, p2, n2);

  // Bytes 96 to 99 form the first part, and the remaining 6 continue at the start of the buffer.
  ASSERT_EQ(b->Lock(96, 10, &p1, &n1, &p2, &n2, 0), DS_OK);
  EXPECT_EQ(p1, base + 96);
  EXPECT_EQ(n1, 4u);
  EXPECT_EQ(p2, base);
  EXPECT_EQ(n2, 6u);
  b->Unlock(p1, n1, p2, n2);

  // An offset at the end, an empty range, one byte too many, and a pair whose 32-bit sum wraps to
  // 1 and would pass a check on the plain sum.
  struct Bad {
    DWORD offset, bytes;
  };
  for (Bad bad : {Bad{100, 1}, Bad{0, 0}, Bad{0, 101}, Bad{0xFFFFFFFF, 2}})
    EXPECT_EQ(b->Lock(bad.offset, bad.bytes, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM)
        << bad.offset << " " << bad.bytes;
}

TEST_F(AudioDevice, BuffersAreRefusedOutsideThePcmFormatsAndSizes) {
  IDirectSoundBuffer* b = nullptr;
  WAVEFORMATEX inconsistent = Pcm(2, 22050, 16);
  // Stereo 16-bit needs a block of 4 bytes, so this header contradicts itself.
  inconsistent.nBlockAlign = 2;
  WAVEFORMATEX adpcm = Pcm(1, 22050, 16);
  adpcm.wFormatTag = 2;
  // Rates 99 and 100001 lie just outside the accepted 100 to 100000, and 2 bytes do not hold one
  // stereo 16-bit frame.
  struct Case {
    WAVEFORMATEX format;
    DWORD bytes;
    HRESULT expected;
  } cases[] = {
      {Pcm(1, 22050, 24), 300, DSERR_BADFORMAT}, {Pcm(3, 22050, 16), 600, DSERR_BADFORMAT},
      {Pcm(0, 22050, 16), 600, DSERR_BADFORMAT}, {Pcm(1, 99, 16), 600, DSERR_BADFORMAT},
      {Pcm(1, 100001, 16), 600, DSERR_BADFORMAT}, {inconsistent, 600, DSERR_BADFORMAT},
      {adpcm, 600, DSERR_BADFORMAT},             {Pcm(1, 22050, 16), 0, DSERR_INVALIDPARAM},
      {Pcm(2, 22050, 16), 2, DSERR_INVALIDPARAM}, {Pcm(1, 22050, 16), DSBSIZE_MAX + 1, DSERR_INVALIDPARAM},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Create(c.format, c.bytes, &b), c.expected) << c.format.nChannels << "ch " << c.format.wBitsPerSample;
    EXPECT_EQ(b, nullptr);
  }
  // Both ends of the rate range are accepted, the second with exactly one frame of data.
  EXPECT_EQ(Create(Pcm(1, 100, 8), 4, &b), DS_OK);
  EXPECT_EQ(Create(Pcm(2, 100000, 16), 4, &b), DS_OK);
}

TEST_F(AudioDevice, ControlsKeepTheirRanges) {
  IDirectSoundBuffer* b = Filled(Pcm(1, 22050, 16), soundtest::Constant16(100, 0));
  EXPECT_EQ(b->SetFrequency(99), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetFrequency(100001), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetFrequency(100000), DS_OK);
  EXPECT_EQ(b->SetPan(-10001), DSERR_INVALIDPARAM);
  // Volume only attenuates: 0 is full, so any positive value is refused.
  EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetVolume(-10000), DS_OK);
  DWORD f = 0;
  b->GetFrequency(&f);
  EXPECT_EQ(f, 100000u);

  // Even a centred pan, which would change nothing, is refused without the control flag.
  IDirectSoundBuffer* plain = nullptr;
  ASSERT_EQ(Create(Pcm(1, 22050, 16), 100, &plain, DSBCAPS_STATIC), DS_OK);
  EXPECT_EQ(plain->SetPan(0), DSERR_CONTROLUNAVAIL);
}

// The mix of one buffer of a constant value, 0.1 s after it started.
struct MixCase {
  const char* what;
  LONG volume;
  // Volume and pan are in hundredths of a decibel. A negative pan lowers the right channel and a
  // positive one the left: -2000 is 20 dB, so 10000 becomes 1000 on the right.
  LONG pan;
  int32_t left, right;
};

TEST_F(AudioDevice, VolumeAndPanScaleTheMixedChannels) {
  // In the last case both attenuations multiply on the left: 10000 times 0.501 times 0.1 is 501.
  const MixCase cases[] = {
      {"full", 0, 0, 10000, 10000},
      {"-6 dB", -600, 0, 5012, 5012},
      {"silent", -10000, 0, 0, 0},
      {"right only", 0, 10000, 0, 10000},
      {"20 dB to the left", 0, -2000, 10000, 1000},
      {"-6 dB and 20 dB to the right", -600, 2000, 501, 5012},
  };
  for (const MixCase& c : cases) {
    IDirectSoundBuffer* b = Filled(Pcm(1, 22050, 16), soundtest::Constant16(22050, 10000));
    b->SetVolume(c.volume);
    b->SetPan(c.pan);
    plat::test::RecordAudio(true);
    b->Play(0, 0, DSBPLAY_LOOPING);
    plat::test::AdvanceClock(100);
    const std::vector<int16_t> mix = plat::test::TakeRecordedAudio();
    // 100 ms at 44100 Hz are 4410 frames, each a left and a right sample; index 2000 is therefore
    // the left sample of frame 1000.
    ASSERT_EQ(mix.size(), 4410u * 2) << c.what;
    EXPECT_NEAR(mix[2000], c.left, 2) << c.what;
    EXPECT_NEAR(mix[2001], c.right, 2) << c.what;
    plat::test::RecordAudio(false);
    // Stopped before the next case, or its looping sound would add to the next mix.
    b->Stop();
  }
}

TEST_F(AudioDevice, BuffersSumWithSaturationAndEightBitIsUnsigned) {
  IDirectSoundBuffer* a = Filled(Pcm(1, 44100, 16), soundtest::Constant16(4410, 20000));
  IDirectSoundBuffer* b = Filled(Pcm(1, 44100, 16), soundtest::Constant16(4410, 20000));
  IDirectSoundBuffer* c = Filled(Pcm(2, 44100, 8), std::vector<uint8_t>(8820, 0x40));  // -16384
  plat::test::RecordAudio(true);
  a->Play(0, 0, DSBPLAY_LOOPING);
  b->Play(0, 0, DSBPLAY_LOOPING);
  plat::test::AdvanceClock(10);
  std::vector<int16_t> mix = plat::test::TakeRecordedAudio();
  ASSERT_FALSE(mix.empty());
  // 20000 + 20000 is 40000, which clamps to the 16-bit maximum instead of wrapping negative.
  EXPECT_EQ(mix[100], 32767);
  c->Play(0, 0, DSBPLAY_LOOPING);
  // Leaves one 16-bit buffer and the 8-bit one. Its 0x40 is 64 below the midpoint 128, times 256
  // gives -16384, so the sum is 3616.
  b->Stop();
  plat::test::AdvanceClock(10);
  mix = plat::test::TakeRecordedAudio();
  EXPECT_EQ(mix[200], 20000 - 16384);
}

TEST_F(AudioDevice, ResamplingInterpolatesBetweenFrames) {
  // A ramp 0, 1000, 2000 ... at half the output rate: every other output frame lies halfway.
  std::vector<int16_t> ramp(64);
  // Values from index 33 on do not fit 16 bits, but the frames compared reach no further than
  // ramp[20].
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(1000 * i);
  IDirectSoundBuffer* b = Filled(Pcm(1, 22050, 16), soundtest::Samples16(ramp));
  plat::test::RecordAudio(true);
  b->Play(0, 0, 0);
  plat::test::AdvanceClock(1);  // 44 frames
  const std::vector<int16_t> mix = plat::test::TakeRecordedAudio();
  ASSERT_EQ(mix.size(), 88u);
  // Output frame i reads source position i / 2: frame 3 lies between 1000 and 2000 and gives 1500.
  for (int i = 0; i < 40; ++i) EXPECT_NEAR(mix[2 * i], 500 * i, 1) << i;
}

TEST_F(AudioDevice, PrimaryBufferSetsTheOutputFormat) {
  IDirectSoundBuffer* primary = nullptr;
  DSBUFFERDESC d{};
  d.dwSize = DSBUFFERDESC_SIZE;
  d.dwFlags = DSBCAPS_PRIMARYBUFFER;
  ASSERT_EQ(ds_->CreateSoundBuffer(&d, &primary, nullptr), DS_OK);
  // Made without Create, since a primary buffer is described here without size or format, so it is
  // added by hand for TearDown.
  made_.push_back(primary);
  WAVEFORMATEX f = Pcm(1, 22050, 8);
  EXPECT_EQ(primary->SetFormat(&f), DS_OK);
  EXPECT_EQ(plat::test::AudioRate(), 22050u);
  WAVEFORMATEX got{};
  primary->GetFormat(&got, sizeof got, nullptr);
  EXPECT_EQ(got.nChannels, 1);
  EXPECT_EQ(got.wBitsPerSample, 8);
  // The output range is narrower than that of ordinary buffers, which accept 100 to 100000 Hz; a
  // refused format leaves the rate at 22050.
  for (WAVEFORMATEX bad : {Pcm(2, 96000, 16), Pcm(2, 7999, 16), Pcm(3, 22050, 16), Pcm(2, 22050, 24)})
    EXPECT_EQ(primary->SetFormat(&bad), DSERR_BADFORMAT) << bad.nSamplesPerSec;
  EXPECT_EQ(plat::test::AudioRate(), 22050u);

  // A buffer keeps its own rate: 1 s at 11025 Hz still lasts 1 s.
  IDirectSoundBuffer* b = Filled(Pcm(1, 11025, 16), soundtest::Constant16(11025, 0));
  b->Play(0, 0, 0);
  plat::test::AdvanceClock(500);
  // 500 ms are 5512 whole frames of 2 bytes.
  EXPECT_EQ(Cursor(b), 11024u);
}

TEST(AudioDeviceOff, NoSoundOptionMeansNoDevice) {
  plat::Options options;
  options.headless = true;
  options.noSound = true;
  std::string error;
  ASSERT_TRUE(plat::Start(options, error));
  // Starts as a non-null value, so the null check proves that the failing call cleared it.
  IDirectSound* ds = reinterpret_cast<IDirectSound*>(1);
  EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);
  EXPECT_EQ(ds, nullptr);
  plat::test::Reset();
}

TEST(AudioDeviceOff, BuffersSurviveARestartOfTheLayer) {
  plat::test::Reset();
  IDirectSound* ds = nullptr;
  ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
  WAVEFORMATEX f = Pcm(1, 22050, 16);
  DSBUFFERDESC d{};
  d.dwSize = DSBUFFERDESC_SIZE;
  d.dwFlags = ObjectFlags;
  d.dwBufferBytes = 100;
  d.lpwfxFormat = &f;
  IDirectSoundBuffer* b = nullptr;
  ASSERT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
  // Resets the layer while the test still holds both objects. Play must then fail cleanly, and
  // both references are still released by the test.
  plat::test::Reset();
  EXPECT_NE(b->Play(0, 0, 0), DS_OK);
  b->Release();
  ds->Release();
}

}  // namespace
