// WAV files: the RIFF reader of the layer and the framework's ReadWaveFile and LoadObject.
#include <cstdio>
#include <vector>

#include "fuzz_support.h"
#include "om/om.h"
#include "plat/riff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartOnce(false);
  // A static initializer runs once per process, so later inputs reuse the sound set-up.
  static const bool sound = (omSound::Init(), omSound::ClearObjects(), true);
  (void)sound;
  fuzz::ForgetReports();
  fuzz::Write("w.wav", fuzz::Bytes(data, size));
  // The same file goes through the layer's reader, then ReadWaveFile, then LoadObject.
  if (std::FILE* f = std::fopen(fuzz::Host("w.wav").c_str(), "rb")) {
    plat::riff::WaveImage image;
    plat::riff::ReadWave(f, image);
    std::fclose(f);
  }
  std::vector<uint8_t> format, samples;
  int32_t formatSize = 0, dataSize = 0;
  omSound::ReadWaveFile(fuzz::Rel("w.wav").c_str(), format, formatSize, samples, dataSize);
  const int32_t object = omSound::LoadObject(fuzz::Rel("w.wav").c_str(), 2);
  // Object 0 is valid here, so only negative results count as failure. Freeing the object keeps
  // slots from running out over many inputs.
  if (object >= 0) {
    omSound::Play(object, -1);
    omSound::FreeObject(object);
  }
  return 0;
}
