// WAV reading into the two blocks the loaders use.
#include <cstdio>
#include <memory>

#include "om/sound.h"
#include "plat/riff.h"
#include "win/crt.h"

namespace omSound {

// Parses a whole WAV into a format block and a data block; both outputs are emptied before the
// first check, so a return of 1 leaves them empty with zero sizes.
int32_t ReadWaveFile(const char* path, std::vector<uint8_t>& format, int32_t& formatSize,
                     std::vector<uint8_t>& data, int32_t& dataSize) {
  format.clear();
  data.clear();
  formatSize = 0;
  dataSize = 0;
  if (!path) return 1;
  std::FILE* file = win::fopen(path, "rb");
  if (!file) return 1;
  plat::riff::WaveImage wave;
  const bool read = plat::riff::ReadWave(file, wave);
  std::fclose(file);
  if (!read) return 1;
  format = std::move(wave.format);
  data = std::move(wave.data);
  // Measured on the outputs, since the moves took the image's contents.
  formatSize = static_cast<int32_t>(format.size());
  dataSize = static_cast<int32_t>(data.size());
  return 0;
}

}  // namespace omSound
