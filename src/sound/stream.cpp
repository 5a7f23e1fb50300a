// Streaming playback: a four-second ring refilled two seconds at a time from a
// sound pack entry while it plays, looping from the loop position or ending
// with one chunk of silence.
#include <cstring>
#include <memory>

#include "om/shell.h"
#include "om/sound.h"
#include "shell/fixed_text.h"
#include "shell/report.h"
#include "sound/sound_internal.h"
#include "win/crt.h"

namespace omSound {

using namespace internal;

namespace {

constexpr int32_t StreamMinimumSeconds = 5;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

uint32_t AverageBytes(std::span<const uint8_t> format) {
  if (format.size() < 12) return 0;
  uint32_t v;
  std::memcpy(&v, format.data() + 8, 4);
  return v;
}

// Reads up to `bytes` at the file's position; what the file no longer holds reads as zero.
std::vector<uint8_t> ReadChunk(std::FILE* f, uint32_t bytes) {
  std::vector<uint8_t> block(bytes, 0);
  if (bytes) {
    const size_t got = std::fread(block.data(), 1, bytes, f);
    (void)got;
  }
  return block;
}

bool SeekTo(std::FILE* f, uint32_t offset) { return std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0; }

// The stream's pack opened at `offset`; null after the report under `location`.
File OpenAt(const SoundStream& s, uint32_t offset, const char* location) {
  File file(win::fopen(s.packPath, "rb"));
  if (!file) {
    ReportError(location, "パックファイル名が指定されていません", 0);
    return nullptr;
  }
  if (!SeekTo(file.get(), offset)) {
    ReportError(location, "ストリーミング再生できません", 0);
    return nullptr;
  }
  return file;
}

}  // namespace

int32_t LoadStream(const char* name, int32_t loopOffset) {
  if (!SoundDevice.SoundEnabled) return -1;
  constexpr const char* Location = "omSound::LoadStream";
  const bool reloading = SoundDevice.SoundReloading != 0;
  const int32_t slot = ClaimSlot(Location, 1);
  if (slot < 0) return -1;
  SoundObject& object = SoundObjectTable[slot];
  SoundStream& stream = object.stream;
  char packPath[SoundStreamPathSize];
  std::memcpy(packPath, PackPath, sizeof packPath);
  std::FILE* raw = nullptr;
  PackEntry entry;
  const EntrySearch search = FindEntry(packPath, name, raw, entry);
  File file(raw);
  if (search != EntrySearch::Found) {
    if (search == EntrySearch::NoPack) {
      if (packPath[0]) shell::NoteUnreadableFile(Location, packPath);
      ReportError(Location, "パックファイル名が指定されていません", 0);
    }
    else ReportError(Location, "WAVEファイルを読み込めません", 0);
    return -1;
  }
  std::vector<uint8_t> format(entry.formatSize);
  if (std::fread(format.data(), 1, format.size(), file.get()) != format.size()) {
    ReportError(Location, "WAVEファイルを読み込めません", 0);
    return -1;
  }
  const uint32_t average = AverageBytes(format);
  // Short entries (and formats without a usable byte rate) load as plain pack objects.
  if (average == 0 || entry.dataSize / average < static_cast<uint32_t>(StreamMinimumSeconds)) {
    file.reset();
    return LoadPack(name, 1);
  }
  const long here = std::ftell(file.get());
  if (here < 0) {
    ReportError(Location, "WAVEファイルを読み込めません", 0);
    return -1;
  }
  // A loop offset outside the data loops from the start.
  const uint32_t loop = loopOffset > 0 && static_cast<uint32_t>(loopOffset) < entry.dataSize
                            ? static_cast<uint32_t>(loopOffset) : 0;
  SoundStream fresh;
  std::memcpy(fresh.packPath, packPath, sizeof fresh.packPath);
  fresh.dataSize = entry.dataSize;
  fresh.chunkSize = 2 * average;  // at most 2/5 of the data, which the file holds
  fresh.bufferSize = 4 * average;
  fresh.triggerPosition = 0;
  fresh.writePosition = fresh.chunkSize;
  fresh.dataStart = static_cast<uint32_t>(here);
  fresh.loopPosition = fresh.dataStart + loop;
  const std::vector<uint8_t> block = ReadChunk(file.get(), fresh.chunkSize);
  fresh.filePosition = static_cast<uint32_t>(std::ftell(file.get()));
  file.reset();
  fresh.consumed = fresh.chunkSize;
  fresh.endMark = -1;
  fresh.lastPosition = 0;
  fresh.endCountdown = 0;
  object.copyCount = 1;
  object.echoStep = -1;
  if (!reloading) object.nextCopy = 0;

  SoundCopy& copy = object.copies[0];
  const win::HRESULT result = MakeBuffer(StreamBufferFlags, format, {}, fresh.bufferSize, &copy.buffer);
  if (win::FAILED(result)) {
    ReportError(Location, "サウンドバッファが生成できません", result);
    return -1;
  }
  WriteBuffer(copy.buffer, 0, block, false);
  ApplySettings(object, copy, reloading);
  stream = fresh;
  object.inUse = 1;
  object.fromPack = 1;
  return FinishLoad(slot, name, Location, "ファイル名が長すぎます");
}

int32_t ResetStream(int32_t object) {
  if (!SoundDevice.SoundEnabled) return 0;
  if (!ValidObject(object)) return 0;
  constexpr const char* Location = "omSound::ResetStream";
  SoundObject& o = SoundObjectTable[object];
  SoundStream& s = o.stream;
  if (s.dataSize == 0) return 0;
  File file = OpenAt(s, s.dataStart, Location);
  if (!file) return 0;
  s.triggerPosition = 0;
  s.writePosition = s.chunkSize;
  const std::vector<uint8_t> block = ReadChunk(file.get(), s.chunkSize);
  s.filePosition = static_cast<uint32_t>(std::ftell(file.get()));
  file.reset();
  s.consumed = s.chunkSize;
  s.endMark = -1;
  s.lastPosition = 0;
  s.endCountdown = 0;
  WriteBuffer(o.copies[0].buffer, 0, block, false);
  return 1;
}

int32_t Streaming() {
  if (!SoundDevice.SoundEnabled) return 0;
  constexpr const char* Location = "omSound::Streaming";
  for (int32_t object = 0; object < SoundObjectCount; ++object) {
    SoundObject& o = SoundObjectTable[object];
    SoundStream& s = o.stream;
    if (s.dataSize == 0 || !o.copies[0].buffer) continue;
    win::IDirectSoundBuffer* buffer = o.copies[0].buffer;
    win::DWORD status = 0;
    buffer->GetStatus(&status);
    if (!(status & win::DSBSTATUS_PLAYING)) continue;
    win::DWORD p = 0;
    buffer->GetCurrentPosition(&p, nullptr);
    const uint32_t t = s.triggerPosition;
    bool refill;
    if (s.endMark == -1) {
      refill = p >= t || p < s.lastPosition;
    } else {
      const uint32_t e = static_cast<uint32_t>(s.endMark);
      refill = t < e ? (t <= p && p < e) : p >= t;
    }
    if (!refill) continue;
    s.lastPosition = p;
    if (s.endCountdown > 0 && --s.endCountdown == 0) {
      Stop(object, -1);
      continue;
    }
    File file = OpenAt(s, s.filePosition, Location);
    if (!file) {
      // Stopped, or the ring's stale audio would repeat and the report come back every frame.
      Stop(object, -1);
      return 0;
    }
    uint32_t n = s.chunkSize;
    if (s.consumed + n > s.dataSize) n = s.dataSize - s.consumed;
    else if (s.dataSize - (s.consumed + n) < n) n = (s.dataSize - s.consumed) / 2;
    const std::vector<uint8_t> block = ReadChunk(file.get(), n);
    s.filePosition = static_cast<uint32_t>(std::ftell(file.get()));
    file.reset();
    s.consumed += n;
    if (s.consumed >= s.dataSize) {
      s.filePosition = s.loopPosition;
      s.consumed = s.loopPosition - s.dataStart;
      // Armed once: the silent chunk's own read may reach the end again (a loop
      // tail shorter than a chunk), and re-arming then would never stop the stream.
      if (o.loop == 0 && s.endCountdown == 0) s.endCountdown = 2;
    }
    WriteBuffer(buffer, s.writePosition, block, s.endCountdown == 1);
    s.endMark = s.writePosition < t ? static_cast<int32_t>(p) : -1;
    s.triggerPosition = s.writePosition;
    s.writePosition += n;
    if (s.writePosition >= s.bufferSize) s.writePosition -= s.bufferSize;
  }
  return 1;
}

}  // namespace omSound
