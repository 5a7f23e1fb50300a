// SDL2 audio output in callback mode: the mixer runs on SDL's audio thread in
// blocks of about 10 ms.
#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "layer/host.h"

namespace plat::audio {
namespace {

// ALSA without a card prints its configuration errors on stderr, eight lines
// before SDL gives up on it (sndio opens ALSA's devices too): where the kernel
// lists no sound card, neither is tried.
bool AlsaHasCard() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ec))
    if (entry.path().filename().string().starts_with("pcm")) return true;
  return false;
}

// The drivers SDL would try by itself, in its order, less ALSA without a card;
// the user's own choice (SDL_AUDIODRIVER) alone when there is one.
std::vector<std::string> DriversToTry() {
  if (const char* chosen = SDL_getenv("SDL_AUDIODRIVER"); chosen && *chosen) return {chosen};
  std::vector<std::string> names;
  const bool alsa = AlsaHasCard();
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
    const std::string name = SDL_GetAudioDriver(i);
    // SDL never chooses these two by itself either: they play nothing.
    if (name == "dummy" || name == "disk" || ((name == "alsa" || name == "sndio") && !alsa)) continue;
    names.push_back(name);
  }
  return names;
}

uint16_t BlockFor(uint32_t rate) {
  uint16_t samples = 64;
  while (samples < 4096 && samples * 100u < rate) samples = static_cast<uint16_t>(samples * 2);
  return samples;  // a power of two of at least 10 ms
}

class SdlDriver final : public Driver {
 public:
  ~SdlDriver() override { Close(); }
  const char* Name() const override { return "sdl"; }

  bool Open(const PcmFormat& format, Mixer& mixer, std::string& why) override {
    const std::vector<std::string> drivers = DriversToTry();
    std::string tried;
    for (const std::string& name : drivers) {
      SDL_SetHint(SDL_HINT_AUDIODRIVER, name.c_str());
      if (OpenWith(format, mixer, why)) return true;
      tried += (tried.empty() ? "" : ", ") + name;
    }
    if (drivers.size() == 1) why = drivers[0] + ": " + why;
    else why = "no sound card" + (tried.empty() ? std::string() : "; tried " + tried);
    return false;
  }

  void Close() override {
    if (device_ != 0) {
      SDL_CloseAudioDevice(device_);
      device_ = 0;
    }
    if (initialised_) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      initialised_ = false;
    }
    mixer_ = nullptr;
  }

  void Sync() override {}
  bool Threaded() const override { return host::HasThreads(); }  // SDL calls back on its own thread, where there are threads

 private:
  bool OpenWith(const PcmFormat& format, Mixer& mixer, std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      why = SDL_GetError();
      return false;
    }
    initialised_ = true;
    format_ = format;
    mixer_ = &mixer;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(format.rate);
    want.format = format.bits == 8 ? AUDIO_U8 : AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(format.channels);
    want.samples = BlockFor(format.rate);
    want.callback = &SdlDriver::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts if it must
    if (device_ == 0) {
      why = SDL_GetError();
      Close();
      return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  static void Callback(void* user, Uint8* stream, int length) {
    auto* self = static_cast<SdlDriver*>(user);
    const uint32_t align = self->format_.BlockAlign();
    const uint32_t frames = static_cast<uint32_t>(length) / align;
    const size_t used = static_cast<size_t>(frames) * align;
    // Bytes past the last whole frame (SDL does not ask for them) stay silent.
    std::memset(stream + used, self->format_.bits == 8 ? 0x80 : 0, static_cast<size_t>(length) - used);
    std::lock_guard lock(self->mixer_->Mutex());
    self->mixer_->RenderLocked(std::span<uint8_t>(stream, used), frames, self->format_);
  }

  PcmFormat format_;
  Mixer* mixer_ = nullptr;
  SDL_AudioDeviceID device_ = 0;
  bool initialised_ = false;
};

}  // namespace

std::unique_ptr<Driver> MakeSdlDriver() { return std::make_unique<SdlDriver>(); }

}  // namespace plat::audio
