// Sound costs on the headless null device, where the mix runs on the calling
// thread as the virtual clock moves: CPU time per second of audio.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "../examples/soundtoy/tune.h"
#include "om/shell.h"
#include "om/sound.h"
#include "plat/paths.h"
#include "plat/test.h"
#include "support/test_game.h"
#include "win/dsound.h"
#include "win/mci.h"

namespace {

// Each iteration is one second of audio: the share of one core it took.
// (<chrono> does not compile with the CP932 execution character set.)
double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}
void ReportCorePercent(benchmark::State& state, double started) {
  const double seconds = Now() - started;
  state.counters["core_percent"] = 100.0 * seconds / static_cast<double>(state.iterations());
}

// 64 buffers of 16-bit stereo at 22050 Hz, each with its own frequency, pan and
// volume, mixed to 44100 Hz stereo. Goal: under 2 % of a core (20 ms per second).
void MixSixtyFourBuffers(benchmark::State& state) {
  plat::test::Reset();
  plat::test::SetAutoClock(false);
  win::IDirectSound* ds = nullptr;
  win::DirectSoundCreate(nullptr, &ds, nullptr);
  win::WAVEFORMATEX f{};
  f.wFormatTag = win::WAVE_FORMAT_PCM;
  f.nChannels = 2;
  f.nSamplesPerSec = 22050;
  f.wBitsPerSample = 16;
  f.nBlockAlign = 4;
  f.nAvgBytesPerSec = 88200;
  std::vector<win::IDirectSoundBuffer*> buffers;
  for (int i = 0; i < 64; ++i) {
    win::DSBUFFERDESC d{};
    d.dwSize = win::DSBUFFERDESC_SIZE;
    d.dwFlags = win::DSBCAPS_STATIC | win::DSBCAPS_CTRLFREQUENCY | win::DSBCAPS_CTRLPAN | win::DSBCAPS_CTRLVOLUME;
    d.dwBufferBytes = 88200;
    d.lpwfxFormat = &f;
    win::IDirectSoundBuffer* b = nullptr;
    ds->CreateSoundBuffer(&d, &b, nullptr);
    void* p1;
    void* p2;
    win::DWORD n1, n2;
    b->Lock(0, 88200, &p1, &n1, &p2, &n2, 0);
    auto* s = static_cast<int16_t*>(p1);
    for (win::DWORD k = 0; k < n1 / 2; ++k) s[k] = static_cast<int16_t>((k * 37 + i * 101) % 2000 - 1000);
    b->Unlock(p1, n1, p2, n2);
    b->SetFrequency(16000 + 250 * i);
    b->SetPan(-6000 + 190 * i);
    b->SetVolume(-100 * (i % 20));
    b->Play(0, 0, win::DSBPLAY_LOOPING);
    buffers.push_back(b);
  }
  win::DWORD status;
  const double started = Now();
  for (auto _ : state) {
    plat::test::AdvanceClock(1000);
    buffers[0]->GetStatus(&status);  // mixes the second that passed
  }
  ReportCorePercent(state, started);
  for (auto* b : buffers) b->Release();
  ds->Release();
}
BENCHMARK(MixSixtyFourBuffers)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The soundtoy's piece through the sequencer and FluidSynth, looping.
void RenderExamplePiece(benchmark::State& state) {
  plat::test::Reset();
  plat::test::SetAutoClock(false);
  testgame::TempDir dir;
  testgame::WriteFile(dir.File("tune.mid"), soundtoy::Tune());
  const std::string open = "open \"" + plat::ToWindowsPath(dir.File("tune.mid")) + "\" type sequencer alias midi";
  if (win::mciSendStringA(open.c_str(), nullptr, 0, nullptr) != 0) {
    state.SkipWithError("no sequencer (SoundFont missing?)");
    return;
  }
  char mode[32];
  const double started = Now();
  for (auto _ : state) {
    win::mciSendStringA("status midi mode", mode, sizeof mode, nullptr);
    if (mode[0] == 's') {
      win::mciSendStringA("seek midi to start", nullptr, 0, nullptr);
      win::mciSendStringA("play midi", nullptr, 0, nullptr);
    }
    plat::test::AdvanceClock(1000);
  }
  win::mciSendStringA("status midi mode", mode, sizeof mode, nullptr);
  ReportCorePercent(state, started);
  win::mciSendStringA("close midi", nullptr, 0, nullptr);
}
BENCHMARK(RenderExamplePiece)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// omSound::Streaming once per frame of 1/60 s, as a scene calls it; about one
// call in 120 refills a chunk (two seconds of 22050 Hz 16-bit stereo: 176400
// bytes read from the pack and written to the ring). Reported: the time of a
// call, and the time per refill (all calls' time over the refills).
void StreamingRefill(benchmark::State& state) {
  plat::test::Reset();
  plat::test::SetAutoClock(false);
  omSound::Init();
  omSound::ClearObjects();
  const std::string folder = "bench-stream";
  const std::string host = plat::ToHostPath(std::string(ExeDirectory(0)) + folder);
  std::filesystem::create_directories(host);
  // 20 s of 22050 Hz 16-bit stereo (88200 bytes a second).
  const uint32_t bytes = 88200 * 20;
  const uint8_t header[] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                            16, 0, 0, 0, 1, 0, 2, 0, 0x22, 0x56, 0, 0, 0x88, 0x58, 0x01, 0, 4, 0, 16, 0,
                            'd', 'a', 't', 'a'};
  std::string wav(reinterpret_cast<const char*>(header), sizeof header);
  const uint32_t riff = bytes + 36;
  std::memcpy(wav.data() + 4, &riff, 4);
  wav.append(reinterpret_cast<const char*>(&bytes), 4);
  wav.append(bytes, '\x11');
  testgame::WriteFile(host + "/LONG.WAV", wav);
  omSound::AppendToPack((folder + "\\long.pak").c_str(), (folder + "\\LONG.WAV").c_str());
  omSound::SetPack((folder + "\\long.pak").c_str());
  const int32_t s = omSound::LoadStream("LONG.WAV", 0);
  omSound::PlayLoop(s, -1);
  omSound::Streaming();
  int64_t refills = 0;
  int32_t frame = 0;
  double spent = 0;
  for (auto _ : state) {
    state.PauseTiming();
    plat::test::AdvanceClock(++frame % 3 == 0 ? 16 : 17);
    omSound::GetPosition(s);  // the mix of that frame, outside the measurement
    const uint32_t before = SoundObjectTable[s].stream.writePosition;
    state.ResumeTiming();
    const double t0 = Now();
    omSound::Streaming();
    spent += Now() - t0;
    state.PauseTiming();
    refills += SoundObjectTable[s].stream.writePosition != before;
    state.ResumeTiming();
  }
  state.counters["refills"] = static_cast<double>(refills);
  state.counters["us_per_refill"] = spent / static_cast<double>(std::max<int64_t>(refills, 1)) * 1e6;
  omSound::Release();
  std::filesystem::remove_all(host);
}
BENCHMARK(StreamingRefill)->Unit(benchmark::kMicrosecond)->Iterations(60 * 120);

}  // namespace
