// Test recording of the mixed output.
#include "audio/audio.h"
#include "plat/test.h"

namespace plat::test {
namespace {

class Recorder final : public audio::CaptureSink {
 public:
  void Put(std::span<const int16_t> stereo, uint32_t) override { samples.insert(samples.end(), stereo.begin(), stereo.end()); }
  std::vector<int16_t> samples;
};
Recorder Recording;

}  // namespace

void RecordAudio(bool on) {
  audio::Sync();
  audio::TheMixer().SetTap(on ? &Recording : nullptr);
  // Each recording starts empty: nothing left over from an earlier test is heard in it.
  std::lock_guard lock(audio::TheMixer().Mutex());
  Recording.samples.clear();
}

std::vector<int16_t> TakeRecordedAudio() {
  audio::Sync();
  std::lock_guard lock(audio::TheMixer().Mutex());
  std::vector<int16_t> out;
  out.swap(Recording.samples);
  return out;
}

uint32_t AudioRate() { return audio::Format().rate; }
void LoseAudioDevice() { audio::LoseDevice(); }
void SetAudioCaptureLimit(uint64_t bytes) { audio::capture::SetDataLimit(bytes == 0 ? ~uint64_t{0} : bytes); }

}  // namespace plat::test
