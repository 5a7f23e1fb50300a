// RIFF WAVE reading with untrusted sizes.
#include "plat/riff.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool ReadAt(std::FILE* f, uint64_t offset, void* out, size_t bytes) {
  if (offset > 0x7FFFFFFF) return false;
  if (std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0) return false;
  return std::fread(out, 1, bytes, f) == bytes;
}

struct Chunk {
  uint64_t offset = 0;  // of the chunk's data
  uint32_t size = 0;
};

// Searches the chunk `id` from `pos` up to `end`; the chunk's data must lie inside.
bool FindChunk(std::FILE* f, uint64_t pos, uint64_t end, const char* id, Chunk& out) {
  while (pos + 8 <= end) {
    uint8_t header[8];
    if (!ReadAt(f, pos, header, sizeof header)) return false;
    const uint32_t size = U32(header + 4);
    if (std::memcmp(header, id, 4) == 0) {
      if (pos + 8 + size > end) return false;  // claims more than the file holds
      out = {pos + 8, size};
      return true;
    }
    pos += 8 + static_cast<uint64_t>(size) + (size & 1u);
  }
  return false;
}

}  // namespace

namespace plat::riff {

bool ReadWave(std::FILE* f, WaveImage& out) {
  out = {};
  if (!f) return false;
  if (std::fseek(f, 0, SEEK_END) != 0) return false;
  const long length = std::ftell(f);
  if (length < 12) return false;
  const uint64_t fileSize = static_cast<uint64_t>(length);

  uint8_t riff[12];
  if (!ReadAt(f, 0, riff, sizeof riff)) return false;
  if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) return false;
  // The RIFF chunk as far as the file really holds it.
  const uint64_t riffEnd = std::min<uint64_t>(8 + static_cast<uint64_t>(U32(riff + 4)), fileSize);

  Chunk fmt;
  if (!FindChunk(f, 12, riffEnd, "fmt ", fmt) || fmt.size < 16) return false;
  uint8_t record[18] = {};
  if (!ReadAt(f, fmt.offset, record, 16)) return false;
  uint16_t extra = 0;
  if (U16(record) != 1) {
    // The extra size and the extra bytes must lie inside the "fmt " chunk.
    if (fmt.size < 18 || !ReadAt(f, fmt.offset + 16, record + 16, 2)) return false;
    extra = U16(record + 16);
    if (18u + extra > fmt.size) return false;
  }
  std::vector<uint8_t> block(18u + extra);
  std::memcpy(block.data(), record, 16);
  block[16] = static_cast<uint8_t>(extra);
  block[17] = static_cast<uint8_t>(extra >> 8);
  if (extra > 0 && !ReadAt(f, fmt.offset + 18, block.data() + 18, extra)) return false;

  Chunk chunk;
  if (!FindChunk(f, 12, riffEnd, "data", chunk)) return false;
  if (chunk.size > 0x7FFFFFFFu) return false;
  std::vector<uint8_t> samples(chunk.size);
  if (chunk.size > 0 && !ReadAt(f, chunk.offset, samples.data(), chunk.size)) return false;

  out.format = std::move(block);
  out.data = std::move(samples);
  return true;
}

}  // namespace plat::riff
