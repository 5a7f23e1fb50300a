// The sound device: creation with the primary buffer, release and rebuild with
// every loaded object, the playback format and the system's simple sounds.
#include <cstring>

#include "om/shell.h"
#include "om/sound.h"
#include "sound/sound_internal.h"
#include "win/playsound.h"
#include "win/user.h"

SoundDeviceRecord SoundDevice;
SoundObject SoundObjectTable[SoundObjectCount];

namespace omSound {

using namespace internal;

int32_t Init() {
  SoundDevice.DirectSoundObject = nullptr;
  SoundDevice.PrimaryBuffer = nullptr;
  if (win::FAILED(win::DirectSoundCreate(nullptr, &SoundDevice.DirectSoundObject, nullptr))) {
    SoundDevice.DirectSoundObject = nullptr;
    SoundDevice.SoundEnabled = 0;
    return 0;
  }
  if (win::FAILED(SoundDevice.DirectSoundObject->SetCooperativeLevel(AppState.MainWindow, win::DSSCL_PRIORITY)))
    SoundDevice.DirectSoundObject->SetCooperativeLevel(AppState.MainWindow, win::DSSCL_NORMAL);
  win::DSBUFFERDESC description{};
  description.dwSize = win::DSBUFFERDESC_SIZE;
  description.dwFlags = win::DSBCAPS_PRIMARYBUFFER;
  SoundDevice.DirectSoundObject->CreateSoundBuffer(&description, &SoundDevice.PrimaryBuffer, nullptr);
  for (SoundObject& object : SoundObjectTable)
    for (SoundCopy& copy : object.copies) copy.buffer = nullptr;
  SoundDevice.SoundReloading = 0;
  SoundDevice.SoundEnabled = 1;
  return 1;
}

void ClearObjects() {
  for (SoundObject& object : SoundObjectTable) {
    // Buffers stay as Init left them (null); everything else to the empty state.
    win::IDirectSoundBuffer* buffers[SoundMixLimit];
    for (int32_t i = 0; i < SoundMixLimit; ++i) buffers[i] = object.copies[i].buffer;
    object = SoundObject{};
    for (int32_t i = 0; i < SoundMixLimit; ++i) object.copies[i].buffer = buffers[i];
  }
}

void Release() {
  if (!SoundDevice.SoundEnabled) return;
  ReleaseBuffers();
  if (SoundDevice.PrimaryBuffer) {
    SoundDevice.PrimaryBuffer->Release();
    SoundDevice.PrimaryBuffer = nullptr;
  }
  if (SoundDevice.DirectSoundObject) {
    SoundDevice.DirectSoundObject->Release();
    SoundDevice.DirectSoundObject = nullptr;
  }
}

void Restore() {
  if (!SoundDevice.SoundEnabled) return;
  // Called without Release first, the old buffers and device would be lost
  // still playing; after Release this does nothing.
  Release();
  // A device that cannot be made again leaves the service silent, not broken.
  if (!Init()) return;
  ReloadAll();
}

void PlaySystemSound(const char* sound) {
  Release();
  win::PlaySoundA(sound, nullptr, win::SND_SYNC);
  Restore();
}

int32_t SelectFormat(int32_t channels, int32_t rate, uint16_t bitsPerSample) {
  if (!SoundDevice.SoundEnabled) return 1;
  ReleaseBuffers();
  switch (rate) {
    case 8: rate = 8000; break;
    case 11: rate = 11025; break;
    case 22: rate = 22050; break;
    case 44: rate = 44100; break;
    default: break;
  }
  win::WAVEFORMATEX format{};
  format.wFormatTag = win::WAVE_FORMAT_PCM;
  format.nChannels = static_cast<win::WORD>(channels);
  format.nSamplesPerSec = static_cast<win::DWORD>(rate);
  format.nBlockAlign = static_cast<win::WORD>(channels * (bitsPerSample / 8));
  format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
  format.wBitsPerSample = bitsPerSample;
  format.cbSize = 0;
  const win::HRESULT result =
      SoundDevice.PrimaryBuffer ? SoundDevice.PrimaryBuffer->SetFormat(&format) : win::DSERR_INVALIDCALL;
  if (win::FAILED(result)) {
    ReportError("omSound::SelectFormat", "再生フォーマットを変更できません", result);
    // The objects keep their slots; put their buffers back in their own formats.
    ReloadAll();
    return 0;
  }
  ReloadAll();
  return 1;
}

void Beep() { win::MessageBeep(0xFFFFFFFF); }

}  // namespace omSound

namespace omSound::internal {

void ReleaseBuffers() {
  for (SoundObject& object : SoundObjectTable) {
    if (!object.inUse) continue;
    for (SoundCopy& copy : object.copies) {
      if (!copy.buffer) continue;
      copy.buffer->Stop();
      copy.buffer->Release();
      copy.buffer = nullptr;
    }
  }
}

void ReloadAll() {
  // A stream reloads from the pack it came from; the game's own choice of pack
  // is kept for the pack objects and for everything loaded afterwards.
  char chosen[sizeof PackPath];
  std::memcpy(chosen, PackPath, sizeof chosen);
  SoundDevice.SoundReloading = 1;
  for (int32_t slot = 0; slot < SoundObjectCount; ++slot) {
    SoundObject& object = SoundObjectTable[slot];
    if (!object.inUse) continue;
    CurrentSlot = slot;
    if (object.stream.dataSize != 0) {
      static_assert(sizeof PackPath == sizeof object.stream.packPath);
      std::memcpy(PackPath, object.stream.packPath, sizeof PackPath);
      LoadStream(object.name, static_cast<int32_t>(object.stream.loopPosition - object.stream.dataStart));
      std::memcpy(PackPath, chosen, sizeof PackPath);
    } else if (object.fromPack) {
      LoadPack(object.name, object.copyCount);
    } else {
      LoadObject(object.name, object.copyCount);
    }
  }
  SoundDevice.SoundReloading = 0;
}

}  // namespace omSound::internal
