// RIFF WAVE reading, shared by the framework's WAV reader and the layer's own
// sound player: the "fmt " and "data" chunks found by the RIFF rules (any
// order, odd sizes padded). Sizes in the file are checked against what the
// file holds before anything is read or allocated.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

namespace plat::riff {

struct WaveImage {
  // The format record (18 + extra bytes): the first 16 bytes of "fmt ", the
  // extra size (0 for PCM) and, for other formats, that many extra bytes.
  std::vector<uint8_t> format;
  std::vector<uint8_t> data;  // the "data" chunk's bytes, unchanged
};

// False (and `out` empty) when the file is not a readable RIFF WAVE file.
bool ReadWave(std::FILE* file, WaveImage& out);

}  // namespace plat::riff
