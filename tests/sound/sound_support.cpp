/*
 * Builds sound and MIDI data in memory, manages temporary folders beside the program and resets
 * the sound service between tests. A test normally calls StartSound first, writes the images from
 * MakeWav through a ProgramFolder, and hands the relative names to the framework. WAV fields are
 * written low byte first, MIDI lengths high byte first, so the two builders share no number
 * writer.
 */
#include "sound/sound_support.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "om/midi.h"
#include "om/sound.h"
#include "kernel/host_system.h"
#include "plat/paths.h"
#include "plat/test.h"
#include "support/records.h"
#include "support/test_game.h"

namespace soundtest {

namespace {
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}
void Put16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v));
  s.push_back(static_cast<char>(v >> 8));
}
}  // namespace

std::string MakeWav(uint16_t channels, uint32_t rate, uint16_t bits, std::span<const uint8_t> data) {
  std::string s = "RIFF";
  // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the format chunk and 8 for
  // the data header make 36. With 200 bytes of samples the field holds 236.
  Put32(s, static_cast<uint32_t>(36 + data.size()));
  s += "WAVEfmt ";
  Put32(s, 16);
  Put16(s, 1);
  Put16(s, channels);
  Put32(s, rate);
  // Bytes per frame over all channels: 2 channels of 8 bits give 2, as does 1 channel of 16 bits.
  const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  Put32(s, rate * align);
  Put16(s, align);
  Put16(s, bits);
  s += "data";
  Put32(s, static_cast<uint32_t>(data.size()));
  s.append(reinterpret_cast<const char*>(data.data()), data.size());
  return s;
}

std::vector<uint8_t> Samples16(std::span<const int16_t> samples) {
  std::vector<uint8_t> out(samples.size() * 2);
  // The samples keep the host's byte order, which is that of a WAV file on a little-endian
  // machine.
  std::memcpy(out.data(), samples.data(), out.size());
  return out;
}

std::vector<uint8_t> Constant16(uint32_t frames, int16_t value) {
  std::vector<int16_t> s(frames, value);
  return Samples16(s);
}

ProgramFolder::ProgramFolder() {
  // The counter separates folders within one process, the process id those of different processes.
  static int counter = 0;
  const std::filesystem::path exe = std::filesystem::path(plat::host::ProgramFile());
  name_ = "sndtest-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
  host_ = (exe.parent_path() / name_).string();
  std::filesystem::create_directories(host_);
}

ProgramFolder::~ProgramFolder() {
  std::error_code ec;
  // The overload with an error code does not throw when deleting fails, as a destructor must not.
  std::filesystem::remove_all(host_, ec);
}

std::string ProgramFolder::Host(const std::string& file) const { return testgame::HostJoin(host_, file); }

void ProgramFolder::Write(const std::string& file, const std::string& bytes) const {
  // An existing file is replaced, which lets a test swap a sound under the same name.
  std::ofstream f(plat::HostFsPath(Host(file)), std::ios::binary);
  f << bytes;
}

void StartSound(uint32_t clockMs) {
  plat::test::Reset(clockMs);
  // No display here: records of an earlier test must not point at its freed device (an error report flips it).
  testgame::ResetFrameworkRecords();
  omSound::Init();
  omSound::ClearObjects();
  omSound::InitMidi();
}

int32_t Peak(std::span<const int16_t> stereo, int channel) {
  // Empty input gives 0. The result is 32 bits wide because the peak of -32768 is 32768, too large
  // for int16_t.
  int32_t peak = 0;
  for (size_t i = static_cast<size_t>(channel); i < stereo.size(); i += 2)
    peak = std::max(peak, std::abs(static_cast<int32_t>(stereo[i])));
  return peak;
}

}  // namespace soundtest

namespace soundtest {

namespace {
// Groups of 7 bits are collected lowest first and written in reverse, with the top bit set on all
// but the last. 480 becomes 83 60, and 0 still gives one byte. Five bytes are enough for 32 bits.
void Vlq(std::string& s, uint32_t v) {
  char bytes[5];
  int n = 0;
  bytes[n++] = static_cast<char>(v & 0x7F);
  while (v >>= 7) bytes[n++] = static_cast<char>(0x80 | (v & 0x7F));
  while (n) s.push_back(bytes[--n]);
}
}  // namespace

std::string MakeSmf(std::span<const uint8_t> notes, uint32_t noteTicks, uint32_t tailTicks) {
  std::string track;
  Vlq(track, 0);
  track += std::string("\xC0\x00", 2);  // program 0 on channel 0
  for (uint8_t note : notes) {
    // A delta of 0 starts each note at the very tick where the one before it ended.
    Vlq(track, 0);
    track += '\x90';
    track += static_cast<char>(note);
    track += '\x70';
    Vlq(track, noteTicks);
    track += '\x80';
    track += static_cast<char>(note);
    track += '\x40';
  }
  Vlq(track, tailTicks);
  track += std::string("\xFF\x2F\x00", 3);
  std::string s = "MThd";
  // The length is passed because the header contains zero bytes, which would end a plain literal.
  // The final 01 E0 is 480.
  s += std::string("\x00\x00\x00\x06\x00\x00\x00\x01\x01\xE0", 10);
  s += "MTrk";
  const uint32_t n = static_cast<uint32_t>(track.size());
  for (int i = 3; i >= 0; --i) s.push_back(static_cast<char>(n >> (8 * i)));
  return s + track;
}

}  // namespace soundtest
