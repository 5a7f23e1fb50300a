// The layer's audio output: one mixer fed by sound buffers, the MIDI synthesizer
// and the beep, played by a backend driver (SDL audio in callback mode, or the
// headless null device whose position follows the layer's clock).
// Nothing above the platform layer includes this.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace plat::audio {

struct PcmFormat {
  uint32_t rate = 44100;
  uint16_t channels = 2;
  uint16_t bits = 16;
  uint32_t BlockAlign() const { return channels * (bits / 8u); }
  friend bool operator==(const PcmFormat&, const PcmFormat&) = default;
};

// Output formats the device can be set to.
bool IsOutputFormat(const PcmFormat& format);

// Gain of an attenuation in hundredths of a decibel (0 = 1.0, -10000 and below = 0), as Q15.
int32_t GainQ15(int32_t hundredthsDb);

// One secondary buffer's samples and playing state. The sample bytes are
// written by their owner through Lock without the mixer's mutex (the owner
// only writes where the cursor is not); everything else is guarded by it.
struct Voice {
  std::vector<uint8_t> data;
  uint32_t frames = 0;
  uint16_t channels = 1;
  uint16_t bits = 16;
  uint32_t blockAlign = 2;
  uint32_t frequency = 22050;
  int32_t volume = 0;  // hundredths of a dB, -10000..0
  int32_t pan = 0;     // hundredths of a dB, -10000..10000
  int32_t gainLeft = 32768, gainRight = 32768;  // Q15, from volume and pan
  uint64_t position = 0;  // 32.32 fixed-point frames
  bool playing = false;
  bool looping = false;
  void UpdateGains();
};

// Something else that adds to the mix (synthesizer, beep). Render runs on the
// audio thread with the mixer locked: no allocation, no file access, no logging.
class Source {
 public:
  virtual ~Source() = default;
  // Adds `frames` stereo frames at `rate` into `mix` (interleaved, 16-bit scale).
  virtual void Render(std::span<int32_t> mix, uint32_t frames, uint32_t rate) = 0;
};

// Receives the mixed output as 16-bit stereo (the capture file).
class CaptureSink {
 public:
  virtual ~CaptureSink() = default;
  virtual void Put(std::span<const int16_t> stereo, uint32_t rate) = 0;
};

class Mixer {
 public:
  static constexpr uint32_t BlockFrames = 1024;
  Mixer();

  std::mutex& Mutex() { return mutex_; }
  // Registration and format changes lock the mixer themselves.
  void AddVoice(Voice* voice);
  void RemoveVoice(Voice* voice);
  void AddSource(Source* source);
  void RemoveSource(Source* source);
  void SetCapture(CaptureSink* sink);
  void SetTap(CaptureSink* sink);  // a second listener (test recording)

  // Mixes `frames` frames at `rate`; `out` (may be empty) receives them in
  // `format`. The caller holds Mutex().
  void RenderLocked(std::span<uint8_t> out, uint32_t frames, const PcmFormat& format);

 private:
  void MixBlock(uint32_t frames, uint32_t rate);
  std::mutex mutex_;
  std::vector<Voice*> voices_;
  std::vector<Source*> sources_;
  CaptureSink* capture_ = nullptr;
  CaptureSink* tap_ = nullptr;
  std::vector<int32_t> mix_;
  std::vector<int16_t> clipped_;
};

// Fills `voice` with a sine tone (16-bit mono, short fades at both ends).
void MakeTone(Voice& voice, uint32_t hz, uint32_t milliseconds);

// A backend's output device.
class Driver {
 public:
  virtual ~Driver() = default;
  virtual const char* Name() const = 0;
  virtual bool Open(const PcmFormat& format, Mixer& mixer, std::string& why) = 0;
  virtual void Close() = 0;
  // Brings the mix up to the present (the null device renders what the clock says has played).
  virtual void Sync() = 0;
  // Whether the mix runs on another thread (the capture then goes through a queue).
  virtual bool Threaded() const = 0;
};
std::unique_ptr<Driver> MakeNullDriver();
std::unique_ptr<Driver> MakeSdlDriver();

// The one output of the layer, shared by its users (sound device, sequencer, beep).
Mixer& TheMixer();
// Opens the output for one more user; false when there is none (--no-sound, no device).
bool Acquire(std::string* why = nullptr);
void Unacquire();
bool IsOpen();
// Changes the output format (the device is reopened when it is open).
bool SetFormat(const PcmFormat& format);
PcmFormat Format();
// Brings the output to the present; every buffer operation calls it first.
void Sync();
// Main thread, once per pass of the message loop: Sync plus the sequencer's notices.
void Pump();
// Closes everything and finishes the capture file (layer start and stop).
void Reset();

// Closes the driver while the output is in use (a test control); Pump reopens it.
void LoseDevice();

}  // namespace plat::audio

namespace plat::audio::capture {
// Opens the capture file when --audio-capture names one (first output open).
void Start();
CaptureSink* Sink(bool threaded);
// Moves queued audio to the file (before a format change, at the end).
void Flush();
void Finish();
// The most sound bytes a capture file takes (the WAV format's limit; tests set less).
void SetDataLimit(uint64_t bytes);
}  // namespace plat::audio::capture

namespace plat::mci {
// Main thread: posts the end-of-piece notice when the sequencer reached the end.
void Poll();
void Reset();
}  // namespace plat::mci

namespace plat::dsound {
// Detaches every buffer from the mixer (the layer restarts); objects stay valid.
void Reset();
}  // namespace plat::dsound
