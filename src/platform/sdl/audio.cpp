// SDL2 audio output in callback mode: the mixer runs on SDL's audio thread in
// blocks of about 10 ms.
#include <SDL.h>

#include <cstring>

#include "audio/audio.h"
#include "layer/host.h"

namespace plat::audio {
namespace {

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
