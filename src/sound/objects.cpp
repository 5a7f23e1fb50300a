// Sound objects: loading into the 70 slots with their mix copies, playing in
// rotation, stopping, pausing, the shaping setters and the echo.
#include <cstdlib>
#include <cstring>
#include <string>

#include "om/shell.h"
#include "om/sound.h"
#include "shell/fixed_text.h"
#include "shell/report.h"
#include "sound/sound_internal.h"
#include "win/resources.h"

namespace omSound::internal {

// Turns a wave into a numbered slot holding a set of identical DirectSound buffers, then plays and
// shapes those buffers by slot number. LoadObject claims a slot, finds the bytes in a file or
// resource, has FillObject build the copies, and marks the slot in use last. Playing rotates
// nextCopy so that a sound can overlap itself. The setters keep their clamped value in the copy as
// well as in the buffer, which is what a reload puts back. The echo uses the same rotation and
// advances only while Echo or EchoSweep is called repeatedly.
int32_t CurrentSlot = 0;
char PackPath[SoundStreamPathSize] = {};

bool ValidObject(int32_t object) { return object >= 0 && object < SoundObjectCount; }

// Only looks and reserves nothing: the slot stays free until a loader sets inUse after its buffers
// exist, so a load that fails there does not use one up.
int32_t FreeSlot() {
  for (int32_t slot = 0; slot < SoundObjectCount; ++slot)
    if (!SoundObjectTable[slot].inUse) return slot;
  return -1;
}

// Joins the two parts without adding a separator. The terminating zero counts towards the size, so
// a 256-byte buffer takes at most 255 characters. A longer path leaves an empty string rather than
// a cut one, which could name a different file; `out` must have room for at least that zero.
bool ProgramPath(std::span<char> out, std::string_view name) {
  const std::string path = std::string(ExeDirectory(0)) + std::string(name);
  if (path.size() + 1 > out.size()) {
    out[0] = '\0';
    return false;
  }
  std::memcpy(out.data(), path.c_str(), path.size() + 1);
  return true;
}

win::HRESULT MakeBuffer(win::DWORD flags, std::span<const uint8_t> format, std::span<const uint8_t> samples,
                        uint32_t bufferSize, win::IDirectSoundBuffer** buffer) {
  *buffer = nullptr;
  // 16 bytes is the shortest PCM format block, the fields up to wBitsPerSample; anything less
  // would leave part of the record unset.
  if (format.size() < 16) return win::DSERR_BADFORMAT;
  win::WAVEFORMATEX record{};
  std::memcpy(&record, format.data(), std::min(format.size(), sizeof record));
  // A short block carries no complete cbSize. With 17 bytes the copy above would have filled half
  // of it, so it is cleared here.
  if (format.size() < sizeof record) record.cbSize = 0;
  win::DSBUFFERDESC description{};
  description.dwSize = win::DSBUFFERDESC_SIZE;
  description.dwFlags = flags;
  description.dwBufferBytes = bufferSize;
  description.lpwfxFormat = &record;
  const win::HRESULT result = SoundDevice.DirectSoundObject
                                  ? SoundDevice.DirectSoundObject->CreateSoundBuffer(&description, buffer, nullptr)
                                  : win::DSERR_NODRIVER;
  if (win::FAILED(result)) {
    *buffer = nullptr;
    return result;
  }
  // Samples beyond the buffer are dropped, so the caller may pass more than bufferSize.
  // WriteBuffer reports nothing, and the result stays that of the creation.
  if (!samples.empty()) WriteBuffer(*buffer, 0, samples.first(std::min<size_t>(samples.size(), bufferSize)), false);
  return result;
}

// With `zero` set only the length of `bytes` matters and its contents are ignored. A failed Lock
// leaves the buffer as it was. DirectSound treats the buffer as a ring: 300 bytes at offset 900 of
// a 1000-byte buffer give 100 bytes in part1 and 200 in part2.
void WriteBuffer(win::IDirectSoundBuffer* buffer, uint32_t offset, std::span<const uint8_t> bytes, bool zero) {
  void* part1 = nullptr;
  void* part2 = nullptr;
  win::DWORD n1 = 0, n2 = 0;
  if (!buffer || bytes.empty()) return;
  if (win::FAILED(buffer->Lock(offset, static_cast<win::DWORD>(bytes.size()), &part1, &n1, &part2, &n2, 0))) return;
  if (zero) {
    // Silence in the buffer's own sample format (8-bit samples are unsigned).
    win::WAVEFORMATEX format{};
    buffer->GetFormat(&format, sizeof format, nullptr);
    const int fill = format.wBitsPerSample == 8 ? 0x80 : 0x00;
    if (part1) std::memset(part1, fill, n1);
    if (part2) std::memset(part2, fill, n2);
  } else {
    // The source is split where the lock was split, so part2 continues exactly after the bytes
    // that went into part1.
    const size_t first = std::min<size_t>(n1, bytes.size());
    if (part1) std::memcpy(part1, bytes.data(), first);
    if (part2) std::memcpy(part2, bytes.data() + first, std::min<size_t>(n2, bytes.size() - first));
  }
  // Unlock needs the same pointers and sizes that Lock returned, including an unused second part.
  buffer->Unlock(part1, n1, part2, n2);
}

int32_t FillObject(int32_t slot, int32_t mix, std::span<const uint8_t> format, std::span<const uint8_t> samples,
                   const char* location) {
  SoundObject& object = SoundObjectTable[slot];
  const bool reloading = SoundDevice.SoundReloading != 0;
  // ClaimSlot must have passed `mix` first: it keeps this count within the copies array and keeps
  // INT32_MIN, which abs cannot negate, away from here.
  object.copyCount = std::abs(mix);
  // echoStep is -1 when the object has no echo, 0 when the echo is at rest and 1 or more while it
  // runs. So mix 3 gives three copies with echo, and mix -3 three copies without.
  object.echoStep = mix >= 2 ? 0 : -1;
  if (!reloading) object.nextCopy = 0;
  for (int32_t c = 0; c < object.copyCount; ++c) {
    SoundCopy& copy = object.copies[c];
    const win::HRESULT result =
        MakeBuffer(ObjectBufferFlags, format, samples, static_cast<uint32_t>(samples.size()), &copy.buffer);
    if (win::FAILED(result)) {
      ReportError(location, "サウンドバッファが生成できません", result);
      // Nothing half-made stays behind.
      for (int32_t k = 0; k < c; ++k) {
        object.copies[k].buffer->Release();
        object.copies[k].buffer = nullptr;
      }
      // A reload keeps the count so that the next reload can ask for the same copies again. Until
      // then the buffers are null, which the play and setter functions skip.
      if (!reloading) object.copyCount = 1;
      return result;
    }
    ApplySettings(object, copy, reloading);
  }
  return 0;
}

int32_t FinishLoad(int32_t slot, const char* name, const char* location, const char* message) {
  // In a reload `name` points at the slot's own stored name, so there is nothing to copy.
  if (SoundDevice.SoundReloading) return slot;
  const std::string_view text = name ? name : "";
  if (text.size() > static_cast<size_t>(SoundNameLength)) {
    SoundObjectTable[slot].name[0] = '\0';
    ReportError(location, message, 0);
    return -1;
  }
  fixedtext::CopyCut(SoundObjectTable[slot].name, text);
  return slot;
}

// Negating INT32_MIN would overflow, so it maps to INT32_MAX, which ClaimSlot then refuses as too
// many copies.
int32_t MixCount(int32_t mix) { return mix < 0 ? (mix == INT32_MIN ? INT32_MAX : -mix) : mix; }

int32_t ClaimSlot(const char* location, int32_t mix) {
  if (MixCount(mix) > SoundMixLimit) {
    ReportError(location, "ミックス数が多過ぎます", 0);
    return -1;
  }
  // A reload must return to the slot the object already has, because callers hold its number; a
  // free slot would give the sound a new one.
  const int32_t slot = SoundDevice.SoundReloading ? CurrentSlot : FreeSlot();
  if (slot < 0) ReportError(location, "オブジェクト数が多過ぎます", 0);
  return slot;
}

// The reload branch writes the stored values into the new buffer. The first-load branch goes the
// other way and records what the new buffer has: a wave at 22050 Hz gives 22050 as both the
// current and the base frequency.
void ApplySettings(SoundObject& object, SoundCopy& copy, bool reloading) {
  if (reloading) {
    copy.buffer->SetVolume(copy.volume);
    copy.buffer->SetFrequency(copy.frequency);
    copy.buffer->SetPan(copy.pan);
    return;
  }
  win::DWORD frequency = 0;
  copy.buffer->GetFrequency(&frequency);
  copy.frequency = frequency;
  object.baseFrequency = frequency;
  copy.volume = 0;
  copy.pan = 0;
}

}  // namespace omSound::internal

namespace omSound {

using namespace internal;

namespace {

constexpr int32_t NextCopyOnly = -2;

// The common gate for playing and shaping. A non-null result means copyCount is at least 1, so
// copies[nextCopy] can be used without a further check.
SoundObject* Loaded(int32_t object) {
  if (!SoundDevice.SoundEnabled || !ValidObject(object)) return nullptr;
  SoundObject& o = SoundObjectTable[object];
  // An object with no copies (mix 0) plays and shapes nothing.
  return o.inUse && o.copyCount > 0 ? &o : nullptr;
}

void PlayCopy(int32_t object, int32_t c, bool looping) {
  SoundObject& o = SoundObjectTable[object];
  win::IDirectSoundBuffer* buffer = o.copies[c].buffer;
  if (!buffer) return;
  // Play on a buffer that is already playing would not start it over, so it is stopped and rewound
  // first.
  buffer->Stop();
  buffer->SetCurrentPosition(0);
  if (o.stream.dataSize != 0) {
    // A stream is reset before its buffer starts, and the buffer loops whatever `looping` says;
    // StartPlay still keeps the caller's choice in o->loop.
    ResetStream(object);
    buffer->Play(0, 0, win::DSBPLAY_LOOPING);
  } else {
    buffer->Play(0, 0, looping ? win::DSBPLAY_LOOPING : 0);
  }
}

// A copy number of 0 or more plays just that copy and leaves the rotation alone. A negative one
// plays the next copy: with three copies the order is 0, 1, 2, 0, so a fourth call cuts off the
// first sound. Only -2 also starts the echo.
void StartPlay(int32_t object, int32_t copy, bool looping) {
  SoundObject* o = Loaded(object);
  if (!o) return;
  if (copy >= 0) {
    if (copy < o->copyCount) PlayCopy(object, copy, looping);
  } else {
    if (copy == NextCopyOnly && o->echoStep >= 0) {
      // The last echo left its copies quieter and perhaps panned, so all of them are reset before
      // the new one. Centring also has to come before echoPan is read below, which makes the sweep
      // start from the middle.
      ResetFrequency(object, -1);
      CenterPan(object, -1);
      ResetVolume(object, -1);
      o->echoStep = 1;
      o->echoTimer = 0.0f;
      o->echoLooping = looping ? 1 : 0;
      o->echoPan = static_cast<float>(o->copies[o->nextCopy].pan) / 100.0f;
      o->echoPanDirection = (std::rand() % 2 == 0) ? -1 : 1;
    }
    PlayCopy(object, o->nextCopy, looping);
    if (++o->nextCopy >= o->copyCount) o->nextCopy = 0;
  }
  o->loop = looping ? 1 : 0;
}

// Calls `apply` for each copy addressed by `copy`: one copy, the next copy (-2) or all.
template <typename Apply>
void ForCopies(int32_t object, int32_t copy, Apply apply) {
  SoundObject* o = Loaded(object);
  if (!o) return;
  if (copy >= 0) {
    if (copy < o->copyCount) apply(o->copies[copy]);
  } else if (copy == NextCopyOnly) {
    // This is the copy that the next rotating play will use, not the one heard now.
    apply(o->copies[o->nextCopy]);
  } else {
    for (int32_t c = 0; c < o->copyCount; ++c) apply(o->copies[c]);
  }
}

// Callers compute in 64 bits and clamp here, since a large argument times 100 can exceed 32 bits:
// 30000000 * 100 is already too much.
int64_t Limit(int64_t value, int64_t low, int64_t high) { return value < low ? low : (value > high ? high : value); }

void ApplyFrequency(SoundCopy& c, int64_t hz) {
  c.frequency = static_cast<uint32_t>(Limit(hz, win::DSBFREQUENCY_MIN, win::DSBFREQUENCY_MAX));
  if (c.buffer) c.buffer->SetFrequency(c.frequency);
}
void ApplyPan(SoundCopy& c, int64_t pan) {
  c.pan = static_cast<int32_t>(Limit(pan, win::DSBPAN_LEFT, win::DSBPAN_RIGHT));
  if (c.buffer) c.buffer->SetPan(c.pan);
}
// The clamped value is what gets stored, so later relative changes count from the limit: -9500
// with a change of -10 would be -10500 and is kept as -10000. It is stored without a buffer too,
// ready for the next reload.
void ApplyVolume(SoundCopy& c, int64_t volume) {
  c.volume = static_cast<int32_t>(Limit(volume, win::DSBVOLUME_MIN, win::DSBVOLUME_MAX));
  if (c.buffer) c.buffer->SetVolume(c.volume);
}

void RunEcho(int32_t object, int32_t intervalMs, int32_t repeats, int32_t volumeStep, const int32_t* panSpeed) {
  SoundObject* o = Loaded(object);
  if (!o || o->echoStep < 1 || repeats < 1) return;
  // Each call adds one frame's time, so this is meant to run once per frame. With 20 ms frames and
  // an interval of 250, the 13th call fires at 260 ms; the excess is dropped.
  o->echoTimer += FrameState.FrameSeconds * 1000.0f;
  if (o->echoTimer < static_cast<float>(intervalMs)) return;
  o->echoTimer = 0.0f;
  if (panSpeed) {
    // The pan moves only when a repeat fires. With FrameSeconds at 0.02 and a speed of 3 it moves
    // by 6, and it turns round at 30 on either side.
    o->echoPan += static_cast<float>(o->echoPanDirection) * FrameState.FrameSeconds * 100.0f *
                  static_cast<float>(*panSpeed);
    if (o->echoPan < -30.0f) {
      o->echoPan = -30.0f;
      o->echoPanDirection = -o->echoPanDirection;
    }
    if (o->echoPan > 30.0f) {
      o->echoPan = 30.0f;
      o->echoPanDirection = -o->echoPanDirection;
    }
    SetPan(object, static_cast<int32_t>(o->echoPan), NextCopyOnly);
  }
  // Pan and volume are set before the play call because playing advances nextCopy, and they would
  // otherwise land on the wrong copy. With a volumeStep of 5, the first three repeats are at -5,
  // -10 and -15 dB.
  SetVolume(object, static_cast<int32_t>(Limit(-static_cast<int64_t>(o->echoStep) * volumeStep, INT32_MIN, INT32_MAX)),
            NextCopyOnly);
  // Any negative copy but -2 rotates without touching the echo; -2 here would set echoStep back to
  // 1 and the echo would not end.
  if (o->echoLooping) PlayLoop(object, -3);
  else Play(object, -3);
  if (++o->echoStep > repeats) o->echoStep = 0;
}

}  // namespace

// A file under the program directory wins over a resource of the same name. The two spans point
// into the vectors or the resource memory, so those must outlive the FillObject call, which copies
// the samples into the buffers.
int32_t LoadObject(const char* name, int32_t mix) {
  if (!SoundDevice.SoundEnabled) return -1;
  constexpr const char* Location = "omSound::LoadObject";
  const int32_t slot = ClaimSlot(Location, mix);
  if (slot < 0) return -1;
  std::vector<uint8_t> format, samples;
  int32_t formatSize = 0, dataSize = 0;
  char path[PathSize];
  const bool fits = name && ProgramPath(path, name);
  std::span<const uint8_t> formatBytes, sampleBytes;
  if (fits && ReadWaveFile(path, format, formatSize, samples, dataSize) == 0) {
    formatBytes = format;
    sampleBytes = samples;
  } else {
    win::HRSRC resource = name ? win::FindResourceA(nullptr, name, "WAVE") : nullptr;
    if (!resource && name) resource = win::FindResourceA(nullptr, name, win::RT_RCDATA);
    const auto* image = resource ? static_cast<const uint8_t*>(
                                       win::LockResource(win::LoadResource(nullptr, resource)))
                                 : nullptr;
    const uint32_t size = resource ? win::SizeofResource(nullptr, resource) : 0;
    // The canonical 44-byte header: format at 20, data size at 40, samples from 44,
    // and the data size must fit in what the resource holds.
    uint32_t claimed = 0;
    if (image && size >= 44) std::memcpy(&claimed, image + 40, 4);
    // The size test comes before the subtraction, which would wrap for fewer than 44 bytes. A
    // resource of 1044 bytes may claim at most 1000.
    if (!image || size < 44 || claimed > size - 44) {
      if (name) shell::NoteUnreadableFile(Location, (std::string(ExeDirectory(0)) + name).c_str());
      ReportError(Location, "WAVEリソースが見つかりません", 0);
      return -1;
    }
    formatBytes = std::span<const uint8_t>(image + 20, 16);
    sampleBytes = std::span<const uint8_t>(image + 44, claimed);
  }
  if (FillObject(slot, mix, formatBytes, sampleBytes, Location) != 0) return -1;
  SoundObject& object = SoundObjectTable[slot];
  object.inUse = 1;
  object.fromPack = 0;
  // A zero dataSize marks the object as no stream. Playing and pausing test it, and ReloadAll uses
  // it with fromPack to choose the loader.
  object.stream.dataSize = 0;
  return FinishLoad(slot, name, Location, "ファイル名またはリソース名が長すぎます");
}

void FreeObject(int32_t object) {
  if (!SoundDevice.SoundEnabled || !ValidObject(object)) return;
  SoundObject& o = SoundObjectTable[object];
  if (!o.inUse) return;
  o.inUse = 0;
  o.baseFrequency = 0;
  o.name[0] = '\0';
  o.fromPack = 0;
  o.stream.dataSize = 0;
  // Goes over the whole array rather than copyCount; unused copies hold null and are only cleared.
  for (SoundCopy& copy : o.copies) {
    copy.volume = 0;
    copy.frequency = 0;
    copy.pan = 0;
    if (copy.buffer) {
      copy.buffer->Stop();
      copy.buffer->Release();
      copy.buffer = nullptr;
    }
  }
  o.copyCount = 1;
}

void Play(int32_t object, int32_t copy) { StartPlay(object, copy, false); }
void PlayLoop(int32_t object, int32_t copy) { StartPlay(object, copy, true); }

// Stopping one copy leaves a running echo going. Any negative number, -2 included, ends the echo
// and stops all copies.
void Stop(int32_t object, int32_t copy) {
  SoundObject* o = Loaded(object);
  if (!o) return;
  auto stop = [](SoundCopy& c) {
    if (!c.buffer) return;
    c.buffer->Stop();
    c.buffer->SetCurrentPosition(0);
  };
  if (copy >= 0) {
    if (copy < o->copyCount) stop(o->copies[copy]);
    return;
  }
  if (o->echoStep >= 0) o->echoStep = 0;
  for (int32_t c = 0; c < o->copyCount; ++c) stop(o->copies[c]);
}

void Pause(int32_t object, int32_t copy) {
  SoundObject* o = Loaded(object);
  if (!o) return;
  // The buffer does not remember how it was started, so the looping flag is worked out again for
  // the resume.
  const bool looping = o->loop == 1 || o->stream.dataSize != 0;
  // Each copy is switched by its own state: a playing one saves its position and stops, any other
  // starts from its saved position.
  auto toggle = [looping](SoundCopy& c) {
    if (!c.buffer) return;
    win::DWORD status = 0;
    c.buffer->GetStatus(&status);
    if (status & win::DSBSTATUS_PLAYING) {
      win::DWORD play = 0;
      c.buffer->GetCurrentPosition(&play, nullptr);
      c.savedPosition = play;
      c.buffer->Stop();
    } else {
      c.buffer->SetCurrentPosition(c.savedPosition);
      c.buffer->Play(0, 0, looping ? win::DSBPLAY_LOOPING : 0);
    }
  };
  if (copy >= 0) {
    if (copy < o->copyCount) toggle(o->copies[copy]);
  } else {
    for (int32_t c = 0; c < o->copyCount; ++c) toggle(o->copies[c]);
  }
}

// Gives the play cursor of copy 0 in bytes, whichever copy is sounding. 0 means either the start
// or that no position could be had.
uint32_t GetPosition(int32_t object) {
  if (!ValidObject(object)) return 0;
  SoundObject& o = SoundObjectTable[object];
  if (!o.inUse || o.copyCount < 1 || !o.copies[0].buffer) return 0;
  win::DWORD play = 0;
  if (win::FAILED(o.copies[0].buffer->GetCurrentPosition(&play, nullptr))) return 0;
  return play;
}

void ChangeFrequency(int32_t object, int32_t delta, int32_t copy) {
  ForCopies(object, copy, [delta](SoundCopy& c) { ApplyFrequency(c, int64_t{c.frequency} + int64_t{delta} * 100); });
}
void ResetFrequency(int32_t object, int32_t copy) {
  const uint32_t base = ValidObject(object) ? SoundObjectTable[object].baseFrequency : 0;
  ForCopies(object, copy, [base](SoundCopy& c) {
    c.frequency = base;
    if (c.buffer) c.buffer->SetFrequency(base);
  });
}
// Counts from the loaded frequency, while ChangeFrequency counts from the current one. With a base
// of 22050, an offset of 10 gives 23050 Hz however often it is called.
void SetFrequency(int32_t object, int32_t offset, int32_t copy) {
  const uint32_t base = ValidObject(object) ? SoundObjectTable[object].baseFrequency : 0;
  ForCopies(object, copy, [base, offset](SoundCopy& c) { ApplyFrequency(c, int64_t{base} + int64_t{offset} * 100); });
}
void ChangePan(int32_t object, int32_t delta, int32_t copy) {
  ForCopies(object, copy, [delta](SoundCopy& c) { ApplyPan(c, int64_t{c.pan} + int64_t{delta} * 100); });
}
void CenterPan(int32_t object, int32_t copy) {
  ForCopies(object, copy, [](SoundCopy& c) { ApplyPan(c, 0); });
}
void SetPan(int32_t object, int32_t value, int32_t copy) {
  ForCopies(object, copy, [value](SoundCopy& c) { ApplyPan(c, int64_t{value} * 100); });
}
void PanLeft(int32_t object, int32_t copy) {
  ForCopies(object, copy, [](SoundCopy& c) { ApplyPan(c, win::DSBPAN_LEFT); });
}
void PanRight(int32_t object, int32_t copy) {
  ForCopies(object, copy, [](SoundCopy& c) { ApplyPan(c, win::DSBPAN_RIGHT); });
}
void ChangeVolume(int32_t object, int32_t delta, int32_t copy) {
  ForCopies(object, copy, [delta](SoundCopy& c) { ApplyVolume(c, int64_t{c.volume} + int64_t{delta} * 100); });
}
void ResetVolume(int32_t object, int32_t copy) {
  ForCopies(object, copy, [](SoundCopy& c) { ApplyVolume(c, 0); });
}
void SetVolume(int32_t object, int32_t value, int32_t copy) {
  ForCopies(object, copy, [value](SoundCopy& c) { ApplyVolume(c, int64_t{value} * 100); });
}

void Echo(int32_t object, int32_t intervalMs, int32_t repeats, int32_t volumeStep) {
  RunEcho(object, intervalMs, repeats, volumeStep, nullptr);
}
void EchoSweep(int32_t object, int32_t intervalMs, int32_t repeats, int32_t volumeStep, int32_t panSpeed) {
  RunEcho(object, intervalMs, repeats, volumeStep, &panSpeed);
}

}  // namespace omSound
