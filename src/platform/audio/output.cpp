// The one audio output of the layer: opened while anything uses it, played by
// the backend's driver, reopened when the format changes.
#include <cstdio>

#include "audio/audio.h"
#include "plat/options.h"
#include "plat/platform.h"

namespace plat::audio {
namespace {

struct Output {
  Mixer mixer;
  std::unique_ptr<Driver> driver;
  PcmFormat format;
  int32_t users = 0;
  bool captureStarted = false;
  bool lost = false;  // closed under its users; the next pump reopens it
  bool silentNoted = false;  // the missing sound card was reported
};

Output& State() {
  static Output output;
  return output;
}

bool OpenWith(Output& o, std::unique_ptr<Driver> driver, std::string& why) {
  o.driver = std::move(driver);
  o.mixer.SetCapture(capture::Sink(o.driver->Threaded()));
  if (!o.driver->Open(o.format, o.mixer, why)) {
    o.mixer.SetCapture(nullptr);
    o.driver.reset();
    return false;
  }
  return true;
}

bool OpenDriver(Output& o, std::string& why) {
  if (!o.captureStarted) {
    capture::Start();
    o.captureStarted = true;
  }
  if (ActiveBackend() != Backend::Sdl) return OpenWith(o, MakeNullDriver(), why);
  if (OpenWith(o, MakeSdlDriver(), why)) return true;
  // No sound card: the mix runs on the null device, on the real clock, so the
  // program's sounds behave as they would (cursors move, captures are made).
  if (!o.silentNoted) {
    std::fprintf(stderr, "note: no sound output (%s); sounds are mixed but not heard\n", why.c_str());
    o.silentNoted = true;
  }
  return OpenWith(o, MakeNullDriver(), why);
}

void CloseDriver(Output& o) {
  if (!o.driver) return;
  o.driver->Close();
  o.driver.reset();
  o.mixer.SetCapture(nullptr);
  capture::Flush();
}

}  // namespace

Mixer& TheMixer() { return State().mixer; }

bool Acquire(std::string* why) {
  Output& o = State();
  if (CurrentOptions().noSound) {
    if (why) *why = "sound is off (--no-sound)";
    return false;
  }
  if (o.users == 0) {
    std::string reason;
    if (!OpenDriver(o, reason)) {
      if (why) *why = reason;
      return false;
    }
  }
  ++o.users;
  return true;
}

void Unacquire() {
  Output& o = State();
  if (o.users <= 0) return;
  if (--o.users == 0) CloseDriver(o);
}

bool IsOpen() { return State().driver != nullptr; }

bool SetFormat(const PcmFormat& format) {
  if (!IsOutputFormat(format)) return false;
  Output& o = State();
  if (format == o.format) return true;
  const PcmFormat old = o.format;
  o.format = format;
  if (!o.driver) return true;
  o.driver->Sync();
  CloseDriver(o);
  std::string why;
  if (OpenDriver(o, why)) return true;
  // Back to the format that worked, so the users keep an output.
  o.format = old;
  if (!OpenDriver(o, why)) std::fprintf(stderr, "note: audio output lost (%s)\n", why.c_str());
  return false;
}

PcmFormat Format() { return State().format; }

void Sync() {
  if (Output& o = State(); o.driver) o.driver->Sync();
}

// The device went away under its users (test control): the output is silent until
// the next pump opens it again, as a replugged device would be.
void LoseDevice() {
  Output& o = State();
  CloseDriver(o);
  o.lost = o.users > 0;
}

void Pump() {
  Output& o = State();
  if (o.lost) {
    std::string why;
    o.lost = false;
    if (!OpenDriver(o, why)) std::fprintf(stderr, "note: audio output lost (%s)\n", why.c_str());
  }
  Sync();
  mci::Poll();
}

void Reset() {
  Output& o = State();
  mci::Reset();
  dsound::Reset();
  CloseDriver(o);
  o.mixer.SetTap(nullptr);
  o.users = 0;
  o.lost = false;
  o.format = PcmFormat{};
  capture::Finish();
  o.captureStarted = false;
  o.silentNoted = false;
}

}  // namespace plat::audio
