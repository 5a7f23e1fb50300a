// Helpers of the sound and MIDI tests: WAV images, a folder inside the
// program's directory (where the framework looks for its files), and a fresh
// headless layer with the sound service started.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace soundtest {

// A canonical 44-byte-header PCM WAV image.
std::string MakeWav(uint16_t channels, uint32_t rate, uint16_t bits, std::span<const uint8_t> data);
// 16-bit mono samples as bytes.
std::vector<uint8_t> Samples16(std::span<const int16_t> samples);
// `frames` frames of one constant 16-bit value (mono).
std::vector<uint8_t> Constant16(uint32_t frames, int16_t value);

// A fresh folder under the program's directory, removed at the end.
class ProgramFolder {
 public:
  ProgramFolder();
  ~ProgramFolder();
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;
  // The name relative to the program directory, as the framework is given it.
  const std::string& name() const { return name_; }
  std::string Rel(const std::string& file) const { return name_ + "\\" + file; }
  std::string Host(const std::string& file) const;
  void Write(const std::string& file, const std::string& bytes) const;

 private:
  std::string name_;
  std::string host_;
};

// plat::test::Reset, then the screen set-up's sound calls: Init, ClearObjects, InitMidi.
void StartSound(uint32_t clockMs = 0);

// Peak absolute sample of interleaved stereo audio, per channel (0 left, 1 right).
int32_t Peak(std::span<const int16_t> stereo, int channel);

}  // namespace soundtest

namespace soundtest {

// A format 0 Standard MIDI File at 480 ticks per quarter and 120 bpm (1 tick =
// 1/960 s): piano notes of `noteTicks` each, one after the other, then
// End-of-Track `tailTicks` after the last note-off.
std::string MakeSmf(std::span<const uint8_t> notes, uint32_t noteTicks, uint32_t tailTicks);

}  // namespace soundtest
