// omSound: the sound device, sound objects with mix copies, WAV files, sound
// pack files and streaming playback.
#pragma once
#include <cstdint>
#include <vector>

#include "win/dsound.h"

// The DirectSound device of the framework.
struct SoundDeviceRecord {
  int32_t SoundEnabled = 0;  // 1 after a successful omSound::Init
  win::IDirectSound* DirectSoundObject = nullptr;
  win::IDirectSoundBuffer* PrimaryBuffer = nullptr;
  int32_t SoundReloading = 0;  // 1 only while omSound::Restore or SelectFormat reload the objects
};
extern SoundDeviceRecord SoundDevice;

constexpr int32_t SoundObjectCount = 70;
constexpr int32_t SoundMixLimit = 10;
constexpr int32_t SoundNameLength = 30;
constexpr int32_t SoundStreamPathSize = 259;

// Streaming state of one object; dataSize 0 marks a non-streaming object.
struct SoundStream {
  uint32_t dataStart = 0;
  uint32_t loopPosition = 0;
  uint32_t filePosition = 0;
  uint32_t dataSize = 0;
  uint32_t consumed = 0;
  uint32_t triggerPosition = 0;
  uint32_t writePosition = 0;
  uint32_t chunkSize = 0;
  uint32_t bufferSize = 0;
  int32_t endMark = -1;
  uint32_t lastPosition = 0;
  uint8_t endCountdown = 0;
  char packPath[SoundStreamPathSize] = {};
};

struct SoundCopy {
  win::IDirectSoundBuffer* buffer = nullptr;
  int32_t volume = 0;      // hundredths of a dB, -10000..0
  uint32_t frequency = 0;  // Hz
  int32_t pan = 0;         // hundredths of a dB, -10000..10000
  uint32_t savedPosition = 0;
};

struct SoundObject {
  int32_t inUse = 0;
  int32_t copyCount = 1;
  int32_t nextCopy = 0;
  int32_t echoStep = -1;  // -1 no echo, 0 none running, 1.. the next repeat
  uint32_t baseFrequency = 0;
  char name[SoundNameLength + 1] = {};
  int32_t fromPack = 0;
  int32_t loop = 0;
  float echoTimer = 0.0f;
  float echoPan = 0.0f;
  int32_t echoPanDirection = 0;
  int32_t echoLooping = 0;
  SoundStream stream;
  SoundCopy copies[SoundMixLimit];
};
extern SoundObject SoundObjectTable[SoundObjectCount];

namespace omSound {

// Device and playback format
int32_t Init();  // 1 when sound is available, 0 when not
// Empties all 70 entries of the sound object table (the screen set-up's reset).
void ClearObjects();
void Release();
void Restore();
int32_t SelectFormat(int32_t channels, int32_t rate, uint16_t bitsPerSample);
void PlaySystemSound(const char* sound);
void Beep();

// WAV reading: the format block (18 + extra bytes) and the "data" chunk's bytes.
// 0 on success; on failure both blocks are empty and both sizes 0.
int32_t ReadWaveFile(const char* path, std::vector<uint8_t>& format, int32_t& formatSize,
                     std::vector<uint8_t>& data, int32_t& dataSize);

// Sound objects and mix copies
int32_t LoadObject(const char* name, int32_t mix);
void FreeObject(int32_t object);
void Play(int32_t object, int32_t copy);
void PlayLoop(int32_t object, int32_t copy);
void Stop(int32_t object, int32_t copy);
void Pause(int32_t object, int32_t copy);
uint32_t GetPosition(int32_t object);
void ChangeFrequency(int32_t object, int32_t delta, int32_t copy);
void ResetFrequency(int32_t object, int32_t copy);
void SetFrequency(int32_t object, int32_t offset, int32_t copy);
void ChangePan(int32_t object, int32_t delta, int32_t copy);
void CenterPan(int32_t object, int32_t copy);
void SetPan(int32_t object, int32_t value, int32_t copy);
void PanLeft(int32_t object, int32_t copy);
void PanRight(int32_t object, int32_t copy);
void ChangeVolume(int32_t object, int32_t delta, int32_t copy);
void ResetVolume(int32_t object, int32_t copy);
void SetVolume(int32_t object, int32_t value, int32_t copy);
void Echo(int32_t object, int32_t intervalMs, int32_t repeats, int32_t volumeStep);
void EchoSweep(int32_t object, int32_t intervalMs, int32_t repeats, int32_t volumeStep, int32_t panSpeed);

// Sound pack files
void SetPack(const char* packName);
int32_t BuildPack(const char* packName, const char* folder, int32_t recreate);
void AppendToPack(const char* packName, const char* wavName);
int32_t LoadPack(const char* name, int32_t mix);

// Streaming playback
int32_t LoadStream(const char* name, int32_t loopOffset);
int32_t Streaming();
int32_t ResetStream(int32_t object);

}  // namespace omSound
