// What the sound sources share among themselves.
#pragma once
#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

#include "om/sound.h"

namespace omSound::internal {

constexpr size_t PathSize = 256;        // file paths built from the program directory
constexpr size_t RequestNameSize = 128; // upper-cased pack entry names
constexpr win::DWORD ObjectBufferFlags =
    win::DSBCAPS_STATIC | win::DSBCAPS_CTRLFREQUENCY | win::DSBCAPS_CTRLPAN | win::DSBCAPS_CTRLVOLUME;
constexpr win::DWORD StreamBufferFlags = ObjectBufferFlags | win::DSBCAPS_GLOBALFOCUS |
                                         win::DSBCAPS_GETCURRENTPOSITION2;

// The slot the loaders fill; set by the reload loop while SoundReloading is 1.
extern int32_t CurrentSlot;
// The sound pack path of omSound::SetPack.
extern char PackPath[SoundStreamPathSize];

bool ValidObject(int32_t object);
// The lowest free slot, or -1.
int32_t FreeSlot();
// Program directory + name into a fixed path buffer; false when it does not fit.
bool ProgramPath(std::span<char> out, std::string_view name);

// Creates one secondary buffer with `flags` and fills it; the DirectSound result.
win::HRESULT MakeBuffer(win::DWORD flags, std::span<const uint8_t> format, std::span<const uint8_t> samples,
                        uint32_t bufferSize, win::IDirectSoundBuffer** buffer);
// Writes `bytes` at `offset` through Lock/Unlock (both parts when the range wraps).
void WriteBuffer(win::IDirectSoundBuffer* buffer, uint32_t offset, std::span<const uint8_t> bytes, bool zero);

// Fills an object's copies from format and samples as the loaders share it
// (copy count, echo availability, buffers, settings). 0 on success, else the
// failure code after the report under `location`.
int32_t FillObject(int32_t slot, int32_t mix, std::span<const uint8_t> format, std::span<const uint8_t> samples,
                   const char* location);
// A fresh copy's volume, frequency and pan: a reload puts back the stored ones,
// a first load reads the buffer's own frequency as the object's base and starts at 0 dB, centred.
void ApplySettings(SoundObject& object, SoundCopy& copy, bool reloading);
// The number of copies a loader's mix argument asks for (its absolute value, without overflow).
int32_t MixCount(int32_t mix);
// The slot a loader fills (the reload loop's, or the lowest free one) after
// checking the mix count; -1 after the report under `location`.
int32_t ClaimSlot(const char* location, int32_t mix);
// Stores the name or reports it as too long with `message`; returns the slot or -1.
int32_t FinishLoad(int32_t slot, const char* name, const char* location, const char* message);

// Opens the pack and finds the entry named `name` (upper-cased); the file is
// at the entry's format block then. Null when the pack cannot be opened.
enum class EntrySearch { Found, NotFound, NoPack };
struct PackEntry {
  uint32_t dataSize = 0;
  uint32_t formatSize = 0;
};
EntrySearch FindEntry(const char* packPath, const char* name, std::FILE*& file, PackEntry& entry);
// Bytes left in the file from its current position.
uint64_t BytesLeft(std::FILE* file);

// Releases every copy buffer of every object in use (device teardown, format change).
void ReleaseBuffers();
// Reloads every object in use into its own slot (SoundReloading set meanwhile).
void ReloadAll();

}  // namespace omSound::internal
