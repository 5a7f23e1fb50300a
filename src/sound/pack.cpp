// Sound pack files: entries of D, name, F, format block and samples, one after
// the other. Building appends; loading searches the entries in file order.
#include <cstring>
#include <memory>
#include <string>

#include "om/shell.h"
#include "om/sound.h"
#include "plat/text.h"
#include "shell/fixed_text.h"
#include "shell/report.h"
#include "sound/sound_internal.h"
#include "win/crt.h"
#include "win/kernel.h"

namespace omSound::internal {

namespace {

// Writes wave files into one pack file and loads single sounds back out of it by name. BuildPack
// walks a folder and hands each match to AppendToPack, which adds one entry at the end. LoadPack
// lets FindEntry walk the entries from the start, reads the two blocks at the position it leaves,
// and passes them to FillObject. The pack it reads is the one in PackPath, so SetPack has to come
// first. Writer and reader must agree on field order and byte order, since the file has no header
// or index.
bool ReadU32(std::FILE* f, uint32_t& value) {
  uint8_t b[4];
  if (std::fread(b, 1, 4, f) != 4) return false;
  // The lowest byte comes first, so E8 03 00 00 reads as 1000. The top byte is made unsigned
  // before the shift because it could otherwise reach the sign bit of an int.
  value = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
  return true;
}

void WriteU32(std::FILE* f, uint32_t value) {
  const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  std::fwrite(b, 1, 4, f);
}

constexpr size_t EntryNameSize = RequestNameSize;  // 127 characters and the zero

}  // namespace

// Moves to the end and back, so the caller can read on from where it was. Failure gives 0, which
// makes FindEntry refuse an entry that claims any bytes.
uint64_t BytesLeft(std::FILE* f) {
  const long here = std::ftell(f);
  if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return 0;
  const long end = std::ftell(f);
  std::fseek(f, here, SEEK_SET);
  return end > here ? static_cast<uint64_t>(end - here) : 0;
}

// The file is left open for Found and NotFound alike, and the caller closes it; only NoPack leaves
// it null. Stored names are compared as they stand, so they must already be in upper case. The
// first match wins, and a later entry with the same name is not reached.
EntrySearch FindEntry(const char* packPath, const char* name, std::FILE*& file, PackEntry& entry) {
  file = win::fopen(packPath, "rb");
  if (!file) return EntrySearch::NoPack;
  char request[RequestNameSize];
  const std::string_view wanted = name ? name : "";
  // A request that does not fit can equal no stored name (those are at most 127 characters).
  if (wanted.size() >= sizeof request) return EntrySearch::NotFound;
  std::memcpy(request, wanted.data(), wanted.size());
  request[wanted.size()] = '\0';
  plat::UpperCaseCp932(std::span<char>(request, wanted.size()));

  for (;;) {
    uint32_t dataSize = 0, formatSize = 0;
    // Running out of bytes here is the normal end of the pack.
    if (!ReadU32(file, dataSize)) return EntrySearch::NotFound;
    char stored[EntryNameSize];
    size_t n = 0;
    int c = 0;
    while ((c = std::fgetc(file)) != EOF && c != 0) {
      if (n + 1 >= sizeof stored) return EntrySearch::NotFound;  // no such name in a pack: damaged
      stored[n++] = static_cast<char>(c);
    }
    if (c == EOF) return EntrySearch::NotFound;
    stored[n] = '\0';
    if (!ReadU32(file, formatSize)) return EntrySearch::NotFound;
    // The entry's blocks must be in the file, found or skipped.
    if (static_cast<uint64_t>(formatSize) + dataSize > BytesLeft(file)) return EntrySearch::NotFound;
    // Compared only after the size check, so Found means that both blocks are in the file and
    // LoadPack can size its memory by them.
    if (std::strcmp(stored, request) == 0) {
      entry = {dataSize, formatSize};
      return EntrySearch::Found;
    }
    // Skips both blocks to the next entry. For A.WAV with 16 format bytes and 1000 sample bytes,
    // the whole entry is 4 + 6 + 4 + 16 + 1000 = 1030 bytes.
    if (std::fseek(file, static_cast<long>(formatSize) + static_cast<long>(dataSize), SEEK_CUR) != 0)
      return EntrySearch::NotFound;
  }
}

}  // namespace omSound::internal

namespace omSound {

using namespace internal;

// Pack objects are reloaded from the path that is set at that time, so it must still name a pack
// that holds them when the device is rebuilt.
void SetPack(const char* packName) {
  // A path that does not fit is refused: no pack is set then.
  if (!ProgramPath(PackPath, packName ? packName : "")) PackPath[0] = '\0';
}

// Append mode creates the pack when there is none and never changes earlier entries. The name is
// stored as given, apart from its folder and any excess length; BuildPack supplies it in upper
// case.
void AppendToPack(const char* packName, const char* wavName) {
  if (!packName || !wavName) return;
  std::vector<uint8_t> format, samples;
  int32_t formatSize = 0, dataSize = 0;
  char path[PathSize];
  if (ProgramPath(path, wavName)) ReadWaveFile(path, format, formatSize, samples, dataSize);
  char packPath[PathSize];
  if (!ProgramPath(packPath, packName)) return;
  std::FILE* file = win::fopen(packPath, "ab");
  if (!file) return;
  const char* slash = std::strrchr(wavName, '\\');
  // Only the part after the last backslash is stored, so SE\HIT.WAV is requested as HIT.WAV, and
  // equal file names from two folders share one name.
  const std::string_view base = slash ? slash + 1 : wavName;
  // Stored names are at most 127 bytes, cut on a character boundary.
  const size_t n = fixedtext::FitLength(base, RequestNameSize - 1);
  WriteU32(file, static_cast<uint32_t>(samples.size()));
  std::fwrite(base.data(), 1, n, file);
  std::fputc(0, file);
  WriteU32(file, static_cast<uint32_t>(format.size()));
  if (!format.empty()) std::fwrite(format.data(), 1, format.size(), file);
  if (!samples.empty()) std::fwrite(samples.data(), 1, samples.size(), file);
  std::fclose(file);
}

int32_t BuildPack(const char* packName, const char* folder, int32_t recreate) {
  const std::string dir = folder ? folder : "";
  char packPath[PathSize];
  // Entries are only ever appended, so without this a second build would add all files again
  // behind the old entries, and the old ones would still be found first.
  if (recreate && packName && ProgramPath(packPath, packName)) win::DeleteFileA(packPath);
  char pattern[win::MAX_PATH];
  if (!ProgramPath(pattern, dir.empty() ? std::string("*.WAV") : dir + "\\*.WAV")) return 1;
  win::WIN32_FIND_DATAA found;
  win::HANDLE search = win::FindFirstFileA(pattern, &found);
  if (search == win::INVALID_HANDLE_VALUE || !search) return 1;
  do {
    // The search returns bare file names. The folder is put back because AppendToPack builds its
    // path from the program directory.
    std::string relative = dir.empty() ? std::string(found.cFileName) : dir + "\\" + found.cFileName;
    win::CharUpperBuffA(relative.data(), static_cast<win::DWORD>(relative.size()));
    AppendToPack(packName, relative.c_str());
  } while (win::FindNextFileA(search, &found));
  win::FindClose(search);
  return 1;
}

int32_t LoadPack(const char* name, int32_t mix) {
  if (!SoundDevice.SoundEnabled) return -1;
  constexpr const char* Location = "omSound::LoadPack";
  const int32_t slot = ClaimSlot(Location, mix);
  if (slot < 0) return -1;
  std::FILE* file = nullptr;
  PackEntry entry;
  const EntrySearch search = FindEntry(PackPath, name, file, entry);
  if (search == EntrySearch::NoPack) {
    // With no pack set there is no file to note, so only the report is made.
    if (PackPath[0]) shell::NoteUnreadableFile(Location, PackPath);
    ReportError(Location, "パックファイル名が指定されていません", 0);
    return -1;
  }
  std::vector<uint8_t> format, samples;
  bool read = search == EntrySearch::Found;
  if (read) {
    format.resize(entry.formatSize);
    samples.resize(entry.dataSize);
    read = std::fread(format.data(), 1, format.size(), file) == format.size() &&
           std::fread(samples.data(), 1, samples.size(), file) == samples.size();
  }
  // Reached for Found and NotFound alike, as FindEntry leaves the file open in both cases.
  std::fclose(file);
  if (!read) {
    ReportError(Location, "WAVEファイルを読み込めません", 0);
    return -1;
  }
  if (FillObject(slot, mix, format, samples, Location) != 0) return -1;
  SoundObject& object = SoundObjectTable[slot];
  object.inUse = 1;
  // Tells ReloadAll to come back through LoadPack instead of looking for a separate wave file or
  // resource.
  object.fromPack = 1;
  object.stream.dataSize = 0;
  return FinishLoad(slot, name, Location, "ファイル名が長すぎます");
}

}  // namespace omSound
