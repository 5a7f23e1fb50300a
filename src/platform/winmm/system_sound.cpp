// The simple sound player: a WAV file or a named system sound (built-in
// tones), played through the layer's output until it has ended.
#include <strings.h>

#include <cmath>
#include <cstdio>
#include <numbers>

#include "audio/audio.h"
#include "plat/riff.h"
#include "win/crt.h"
#include "win/kernel.h"
#include "win/playsound.h"

namespace plat::audio {

// Fills the voice with a 16-bit mono sine and leaves it stopped; the caller starts it. 250 ms give
// 22050 * 250 / 1000 = 5512 frames, or 11024 bytes. The product is made in 32 bits, which holds up
// to 194783 ms.
void MakeTone(Voice& voice, uint32_t hz, uint32_t milliseconds) {
  constexpr uint32_t Rate = 22050;
  const uint32_t frames = Rate * milliseconds / 1000;
  const uint32_t fade = Rate / 200;  // 5 ms, so the tone starts and ends without a click
  voice.data.assign(static_cast<size_t>(frames) * 2, 0);
  for (uint32_t i = 0; i < frames; ++i) {
    double env = 1.0;
    // The fade is 110 frames long: the gain is 0 at frame 0, 0.5 at frame 55 and 1 from frame 110,
    // and it falls the same way at the end.
    if (i < fade) env = static_cast<double>(i) / fade;
    if (frames - i < fade) env = static_cast<double>(frames - i) / fade;
    const auto s = static_cast<int16_t>(std::lround(
        9000.0 * env * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / Rate)));
    voice.data[2 * i] = static_cast<uint8_t>(s & 0xFF);
    voice.data[2 * i + 1] = static_cast<uint8_t>((s >> 8) & 0xFF);
  }
  voice.frames = frames;
  voice.channels = 1;
  voice.bits = 16;
  voice.blockAlign = 2;
  voice.frequency = Rate;
  voice.volume = 0;
  voice.pan = 0;
  voice.position = 0;
  voice.looping = false;
  voice.playing = false;
  voice.UpdateGains();
}

}  // namespace plat::audio

namespace {

struct SystemTone {
  const char* name;
  uint32_t hz;
};
constexpr SystemTone SystemTones[] = {
    {"SystemAsterisk", 1047}, {"SystemExclamation", 880}, {"SystemHand", 440}, {"SystemQuestion", 660},
    {"SystemDefault", 784},   {"SystemStart", 523},       {"SystemExit", 392}, {".Default", 784},
};
constexpr uint32_t DefaultToneHz = 784;

// Names are compared without regard to case; an unknown name gives null.
const SystemTone* FindTone(const char* name) {
  for (const SystemTone& tone : SystemTones)
    if (strcasecmp(tone.name, name) == 0) return &tone;
  return nullptr;
}

// A PCM WAV file the mixer can play, read into `voice`.
bool LoadWave(const char* path, plat::audio::Voice& voice) {
  std::FILE* file = win::fopen(path, "rb");
  if (!file) return false;
  plat::riff::WaveImage wave;
  const bool read = plat::riff::ReadWave(file, wave);
  std::fclose(file);
  if (!read) return false;
  // ReadWave returns a format block of at least 18 bytes, so the offsets up to 15 read here exist.
  const auto u16 = [&](size_t at) { return static_cast<uint16_t>(wave.format[at] | (wave.format[at + 1] << 8)); };
  const uint16_t tag = u16(0), channels = u16(2), bits = u16(14);
  // Joined from two halves: for 96000 Hz they are 30464 and 1, and 30464 + 65536 = 96000.
  const uint32_t rate = u16(4) | (static_cast<uint32_t>(u16(6)) << 16);
  if (tag != 1 || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate < 100 || rate > 100000)
    return false;
  voice.channels = channels;
  voice.bits = bits;
  // Computed from channels and bits, not taken from the file. The check above leaves 1, 2 or 4, so
  // the division below cannot be by zero.
  voice.blockAlign = channels * (bits / 8u);
  // An incomplete last frame is dropped: 10 bytes of 16-bit stereo give 2 frames. The size must be
  // read before the data is moved away.
  voice.frames = static_cast<uint32_t>(wave.data.size() / voice.blockAlign);
  if (voice.frames == 0) return false;
  voice.data = std::move(wave.data);
  voice.frequency = rate;
  voice.position = 0;
  voice.looping = false;
  voice.UpdateGains();
  return true;
}

}  // namespace

namespace win {

BOOL PlaySoundA(const char* sound, HMODULE, DWORD flags) {
  if (!sound) return TRUE;  // nothing plays asynchronously, so nothing to stop
  if (!plat::audio::Acquire()) return FALSE;
  plat::audio::Voice voice;
  // SND_FILENAME skips the tone names and SND_ALIAS skips the file; with neither, a tone name wins
  // over a file of the same name.
  const SystemTone* tone = (flags & SND_FILENAME) ? nullptr : FindTone(sound);
  bool ready = false;
  if (tone) {
    plat::audio::MakeTone(voice, tone->hz, 250);
    ready = true;
  } else if ((flags & SND_ALIAS) == 0 && LoadWave(sound, voice)) {
    ready = true;
  } else if ((flags & SND_NODEFAULT) == 0) {
    // Also reached when a file exists but cannot be played. MakeTone overwrites whatever LoadWave
    // had already set.
    plat::audio::MakeTone(voice, DefaultToneHz, 250);
    ready = true;
  }
  if (!ready) {
    plat::audio::Unacquire();
    return FALSE;
  }
  plat::audio::Mixer& mixer = plat::audio::TheMixer();
  {
    std::lock_guard lock(mixer.Mutex());
    voice.playing = true;
  }
  mixer.AddVoice(&voice);
  // Played to its end (also for SND_ASYNC: the player has no queue of its own).
  const uint64_t limitMs = static_cast<uint64_t>(voice.frames) * 1000u / voice.frequency + 1000u;
  // A limit in case the voice never finishes: a 250 ms tone allows 249 + 1000 = 1249 ms of counted
  // sleep.
  for (uint64_t waited = 0; waited <= limitMs; waited += 5) {
    plat::audio::Sync();
    {
      std::lock_guard lock(mixer.Mutex());
      if (!voice.playing) break;
    }
    if (!plat::audio::IsOpen()) break;
    Sleep(5);
  }
  // The voice lives on this function's stack, so the mixer must let go of it before the return.
  mixer.RemoveVoice(&voice);
  plat::audio::Unacquire();
  return TRUE;
}

}  // namespace win
