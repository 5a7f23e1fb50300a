// The null audio device: nothing is heard, but the mix runs as far as the
// layer's clock says has been played, so cursors and ends of sounds move
// deterministically with the virtual clock (1/60 s per headless frame).
#include <algorithm>

#include "audio/audio.h"
#include "winmm/clock.h"

namespace plat::audio {
namespace {

class NullDriver final : public Driver {
 public:
  const char* Name() const override { return "null"; }
  bool Open(const PcmFormat& format, Mixer& mixer, std::string&) override {
    format_ = format;
    mixer_ = &mixer;
    openedMicros_ = clock::PeekMicros();
    rendered_ = 0;
    return true;
  }
  void Close() override { mixer_ = nullptr; }
  void Sync() override {
    if (!mixer_) return;
    const uint64_t now = clock::PeekMicros();
    if (now <= openedMicros_) return;
    const uint64_t due = (now - openedMicros_) * format_.rate / 1000000u;
    if (due <= rendered_) return;
    std::lock_guard lock(mixer_->Mutex());
    uint64_t left = due - rendered_;
    while (left > 0) {
      const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(left, 1u << 20));
      mixer_->RenderLocked({}, n, format_);
      left -= n;
    }
    rendered_ = due;
  }
  bool Threaded() const override { return false; }

 private:
  PcmFormat format_;
  Mixer* mixer_ = nullptr;
  uint64_t openedMicros_ = 0;
  uint64_t rendered_ = 0;
};

}  // namespace

std::unique_ptr<Driver> MakeNullDriver() { return std::make_unique<NullDriver>(); }

}  // namespace plat::audio
