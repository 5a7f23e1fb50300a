// The DirectSound-shaped device: buffers are voices of the layer's mixer.
// Objects live in a registry until they are released; when the layer restarts
// they are detached from the mixer but stay valid, so a late Release is safe.
#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "audio/audio.h"
#include "win/dsound.h"

namespace plat::dsound {
namespace {

using namespace win;
using audio::Voice;

// Presents DirectSound calls as operations on one shared audio mixer. DirectSoundCreate acquires
// the audio output, and CreateSoundBuffer builds either a primary buffer, which stands for the
// output format, or a secondary one, whose voice joins the mix in Make. Callers receive borrowed
// pointers while the registry owns the objects, so Release erases the entry and destroys the
// object. Playback state is shared with the mixer and is read or changed under its mutex, with
// audio::Sync, where a method needs it, called before the mutex is taken.
class Device;

// One class serves both kinds. A primary buffer never goes through Make, so its voice stays empty
// and unattached, and most methods branch on primary_ first.
class Buffer final : public IDirectSoundBuffer {
 public:
  Buffer(Device* device, bool primary, DWORD flags) : device_(device), primary_(primary), flags_(flags) {}
  // The mixer holds the address of voice_, so the voice must leave the mix before its memory goes.
  ~Buffer() { Detach(); }

  // Secondary buffers: the voice is made once, with its samples, then joins the mix.
  HRESULT Make(const WAVEFORMATEX& format, DWORD bytes) {
    format_ = format;
    format_.cbSize = 0;
    try {
      // Fills with silence: unsigned 8-bit samples rest at 0x80, signed 16-bit samples at 0.
      voice_.data.assign(bytes, format.wBitsPerSample == 8 ? 0x80 : 0x00);
    } catch (const std::bad_alloc&) {
      // Nothing has joined the mixer yet, so the destructor's Detach has nothing to undo.
      return DSERR_OUTOFMEMORY;
    }
    voice_.channels = format.nChannels;
    voice_.bits = format.wBitsPerSample;
    voice_.blockAlign = format.nBlockAlign;
    // Counts whole frames only: 1001 bytes of 16-bit stereo, 4 bytes a frame, give 250 frames.
    voice_.frames = bytes / format.nBlockAlign;
    voice_.frequency = format.nSamplesPerSec;
    voice_.UpdateGains();
    // Joins last, because the fields above are written without the mutex and must be complete once
    // the mixer can reach the voice.
    audio::TheMixer().AddVoice(&voice_);
    attached_ = true;
    return DS_OK;
  }

  // Run for every buffer when a device is released; only that device's buffers lose their pointer,
  // so SetFormat finds null instead of a dead object.
  void ForgetDevice(const Device* device) {
    if (device_ == device) device_ = nullptr;
  }

  // May run twice, from Reset and again from the destructor; attached_ makes the second call do
  // nothing. Samples and settings survive.
  void Detach() {
    if (!attached_) return;
    audio::TheMixer().RemoveVoice(&voice_);
    attached_ = false;
    voice_.playing = false;
  }

  HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override {
    if (primary_) {
      if (play) *play = 0;
      if (write) *write = 0;
      return DS_OK;
    }
    audio::Sync();
    std::lock_guard lock(audio::TheMixer().Mutex());
    const DWORD size = Size();
    // The position is fixed point with the frame in the upper 32 bits: frame 100 at 4 bytes a
    // frame is byte 400, and the fraction is dropped.
    const DWORD p = static_cast<DWORD>(voice_.position >> 32) * voice_.blockAlign;
    // The write cursor runs about 10 ms ahead, as on a mixing device.
    const DWORD ahead = std::max<DWORD>(1, voice_.frequency / 100) * voice_.blockAlign;
    if (play) *play = p;
    // Wraps at the end: at 22050 Hz with 4-byte frames the lead is 220 frames or 880 bytes, so
    // play position 400 in a 1000-byte buffer gives (400 + 880) % 1000 = 280.
    if (write) *write = size ? (p + ahead) % size : 0;
    return DS_OK;
  }

  // A null format with a non-null written asks only for the size needed. The primary buffer
  // reports the mixer's current output format, not a stored one.
  HRESULT GetFormat(WAVEFORMATEX* format, DWORD allocated, DWORD* written) override {
    if (format && allocated < sizeof(WAVEFORMATEX)) return DSERR_INVALIDPARAM;
    WAVEFORMATEX f = format_;
    if (primary_) {
      const audio::PcmFormat out = audio::Format();
      f.wFormatTag = WAVE_FORMAT_PCM;
      f.nChannels = out.channels;
      f.nSamplesPerSec = out.rate;
      f.wBitsPerSample = out.bits;
      f.nBlockAlign = static_cast<WORD>(out.BlockAlign());
      f.nAvgBytesPerSec = out.BlockAlign() * out.rate;
      f.cbSize = 0;
    }
    if (format) *format = f;
    if (written) *written = sizeof(WAVEFORMATEX);
    return DS_OK;
  }

  HRESULT GetFrequency(DWORD* frequency) override {
    if (!frequency) return DSERR_INVALIDPARAM;
    if (primary_) return DSERR_CONTROLUNAVAIL;
    std::lock_guard lock(audio::TheMixer().Mutex());
    *frequency = voice_.frequency;
    return DS_OK;
  }

  HRESULT GetPan(LONG* pan) override {
    if (!pan) return DSERR_INVALIDPARAM;
    std::lock_guard lock(audio::TheMixer().Mutex());
    *pan = voice_.pan;
    return DS_OK;
  }

  HRESULT GetVolume(LONG* volume) override {
    if (!volume) return DSERR_INVALIDPARAM;
    std::lock_guard lock(audio::TheMixer().Mutex());
    *volume = voice_.volume;
    return DS_OK;
  }

  // A stopped voice reports 0 even if its looping flag is still set. The primary counts as looping
  // whenever the audio output is open.
  HRESULT GetStatus(DWORD* status) override {
    if (!status) return DSERR_INVALIDPARAM;
    if (primary_) {
      *status = audio::IsOpen() ? DSBSTATUS_PLAYING | DSBSTATUS_LOOPING : 0;
      return DS_OK;
    }
    audio::Sync();
    std::lock_guard lock(audio::TheMixer().Mutex());
    *status = voice_.playing ? DSBSTATUS_PLAYING | (voice_.looping ? DSBSTATUS_LOOPING : 0) : 0;
    return DS_OK;
  }

  // Returns pointers straight into the voice's samples, split in two where the range passes the
  // end: offset 900 and 300 bytes of a 1000-byte buffer give 100 bytes at 900, then 200 bytes at
  // 0.
  HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
               DWORD flags) override {
    if (primary_) return DSERR_PRIOLEVELNEEDED;
    if (!part1 || !bytes1) return DSERR_INVALIDPARAM;
    const DWORD size = Size();
    // Replaces the caller's offset before the range check. GetCurrentPosition takes the mixer's
    // mutex itself, so it is not held here.
    if (flags & DSBLOCK_FROMWRITECURSOR) GetCurrentPosition(nullptr, &offset);
    if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
    // An offset below size keeps size - offset from wrapping around, and bytes up to size limits
    // the range to one wrap.
    if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
    uint8_t* data = voice_.data.data();
    const DWORD first = std::min(bytes, size - offset);
    *part1 = data + offset;
    *bytes1 = first;
    if (part2) *part2 = first < bytes ? data : nullptr;
    if (bytes2) *bytes2 = first < bytes ? bytes - first : 0;
    return DS_OK;
  }

  // The arguments are ignored: the caller wrote into the live samples, so nothing has to be copied
  // back.
  HRESULT Unlock(void*, DWORD, void*, DWORD) override {
    // Taking the mixer's lock publishes what was written to the audio thread.
    std::lock_guard lock(audio::TheMixer().Mutex());
    return DS_OK;
  }

  // Does not rewind: playback goes on from the current position, and a call on a playing voice
  // just updates looping. After Reset the voice is out of the mix, hence DSERR_BUFFERLOST.
  HRESULT Play(DWORD, DWORD, DWORD flags) override {
    if (primary_) return DS_OK;
    if (!attached_) return DSERR_BUFFERLOST;
    audio::Sync();
    std::lock_guard lock(audio::TheMixer().Mutex());
    voice_.playing = true;
    voice_.looping = (flags & DSBPLAY_LOOPING) != 0;
    return DS_OK;
  }

  HRESULT SetCurrentPosition(DWORD position) override {
    if (primary_) return DSERR_INVALIDCALL;
    if (position >= Size()) return DSERR_INVALIDPARAM;
    audio::Sync();
    std::lock_guard lock(audio::TheMixer().Mutex());
    // Rounds down to a frame start: byte 6 with 4-byte frames becomes frame 1, byte 4.
    voice_.position = static_cast<uint64_t>(position / voice_.blockAlign) << 32;
    return DS_OK;
  }

  HRESULT SetFormat(const WAVEFORMATEX* format) override;

  HRESULT SetFrequency(DWORD frequency) override {
    if (primary_ || !(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
    if (frequency == 0) frequency = format_.nSamplesPerSec;  // back to the original rate
    // Tested after zero has been replaced, since zero itself is below the minimum.
    if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
    audio::Sync();
    std::lock_guard lock(audio::TheMixer().Mutex());
    voice_.frequency = frequency;
    return DS_OK;
  }

  HRESULT SetPan(LONG pan) override {
    if (primary_ || !(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
    audio::Sync();
    std::lock_guard lock(audio::TheMixer().Mutex());
    voice_.pan = pan;
    // Recomputed under the same lock, so the mixer cannot see the new pan with the old gains.
    voice_.UpdateGains();
    return DS_OK;
  }

  HRESULT SetVolume(LONG volume) override {
    if (primary_ || !(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    audio::Sync();
    std::lock_guard lock(audio::TheMixer().Mutex());
    voice_.volume = volume;
    voice_.UpdateGains();
    return DS_OK;
  }

  HRESULT Stop() override {
    if (primary_) return DS_OK;
    audio::Sync();
    std::lock_guard lock(audio::TheMixer().Mutex());
    voice_.playing = false;
    return DS_OK;
  }

  ULONG Release() override;

 private:
  DWORD Size() const { return static_cast<DWORD>(voice_.data.size()); }

  Device* device_;
  bool primary_;
  DWORD flags_;
  bool attached_ = false;
  // Keeps the rate given at creation, which SetFrequency(0) restores; SetFrequency does not change
  // it.
  WAVEFORMATEX format_{};
  Voice voice_;
};

class Device final : public IDirectSound {
 public:
  ~Device() = default;
  HRESULT SetCooperativeLevel(HWND, DWORD level) override {
    return level >= DSSCL_NORMAL && level <= DSSCL_WRITEPRIMARY ? DS_OK : DSERR_INVALIDPARAM;
  }
  HRESULT CreateSoundBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** buffer, void* outer) override;
  ULONG Release() override;
  // Afterwards no buffers can be created, and Release skips Unacquire.
  void Detach() { attached_ = false; }
  bool Attached() const { return attached_; }

 private:
  bool attached_ = true;
};

struct Registry {
  std::vector<std::unique_ptr<Device>> devices;
  std::vector<std::unique_ptr<Buffer>> buffers;
};
Registry& Objects() {
  static Registry registry;
  return registry;
}

template <typename T>
void Erase(std::vector<std::unique_ptr<T>>& list, const T* item) {
  std::erase_if(list, [item](const std::unique_ptr<T>& p) { return p.get() == item; });
}

// Accepts only self-consistent PCM: 16-bit stereo at 22050 Hz must state 4 bytes a frame and 88200
// a second. This also guarantees a non-zero nBlockAlign for the divisions in Buffer.
bool IsBufferFormat(const WAVEFORMATEX& f) {
  if (f.wFormatTag != WAVE_FORMAT_PCM) return false;
  if (f.nChannels != 1 && f.nChannels != 2) return false;
  if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) return false;
  if (f.nSamplesPerSec < DSBFREQUENCY_MIN || f.nSamplesPerSec > DSBFREQUENCY_MAX) return false;
  const uint32_t align = f.nChannels * (f.wBitsPerSample / 8u);
  return f.nBlockAlign == align && f.nAvgBytesPerSec == align * f.nSamplesPerSec;
}

HRESULT Buffer::SetFormat(const WAVEFORMATEX* format) {
  if (!primary_) return DSERR_INVALIDCALL;
  if (!format || format->wFormatTag != WAVE_FORMAT_PCM) return DSERR_BADFORMAT;
  const audio::PcmFormat out{format->nSamplesPerSec, format->nChannels, format->wBitsPerSample};
  if (!audio::IsOutputFormat(out) || format->nBlockAlign != out.BlockAlign() ||
      format->nAvgBytesPerSec != out.BlockAlign() * out.rate)
    return DSERR_BADFORMAT;
  if (!device_ || !device_->Attached()) return DSERR_INVALIDCALL;
  return audio::SetFormat(out) ? DS_OK : DSERR_GENERIC;
}

ULONG Buffer::Release() {
  // Destroys this object, so no member may be touched afterwards. There is no reference count; one
  // Release ends it.
  Erase(Objects().buffers, this);
  return 0;
}

HRESULT Device::CreateSoundBuffer(const DSBUFFERDESC* d, IDirectSoundBuffer** out, void* outer) {
  if (!out) return DSERR_INVALIDPARAM;
  *out = nullptr;
  if (!d || d->dwSize == 0 || outer) return DSERR_INVALIDPARAM;
  if (!attached_) return DSERR_NODRIVER;
  // Held locally until every check has passed, so an early return destroys it and leaves the
  // registry unchanged.
  auto buffer = std::make_unique<Buffer>(this, (d->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0, d->dwFlags);
  if (d->dwFlags & DSBCAPS_PRIMARYBUFFER) {
    if (d->dwBufferBytes != 0 || d->lpwfxFormat) return DSERR_INVALIDPARAM;
  } else {
    if (!d->lpwfxFormat || !IsBufferFormat(*d->lpwfxFormat)) return DSERR_BADFORMAT;
    if (d->dwBufferBytes < DSBSIZE_MIN || d->dwBufferBytes > DSBSIZE_MAX ||
        d->dwBufferBytes < d->lpwfxFormat->nBlockAlign)
      return DSERR_INVALIDPARAM;
    if (const HRESULT hr = buffer->Make(*d->lpwfxFormat, d->dwBufferBytes); FAILED(hr)) return hr;
  }
  *out = buffer.get();
  Objects().buffers.push_back(std::move(buffer));
  return DS_OK;
}

ULONG Device::Release() {
  if (attached_) audio::Unacquire();
  // Must precede Erase, which destroys this device; its buffers live on and keep playing if
  // attached.
  for (auto& buffer : Objects().buffers) buffer->ForgetDevice(this);
  Erase(Objects().devices, this);
  return 0;
}

}  // namespace

void Reset() {
  for (auto& buffer : Objects().buffers) buffer->Detach();
  for (auto& device : Objects().devices) device->Detach();
}

}  // namespace plat::dsound

namespace win {

HRESULT DirectSoundCreate(const GUID*, IDirectSound** directSound, void* outer) {
  if (!directSound) return DSERR_INVALIDPARAM;
  *directSound = nullptr;
  if (outer) return DSERR_INVALIDPARAM;
  // Comes after the argument checks, so a rejected call leaves no acquisition behind;
  // Device::Release gives it back.
  if (!plat::audio::Acquire()) return DSERR_NODRIVER;
  auto device = std::make_unique<plat::dsound::Device>();
  *directSound = device.get();
  plat::dsound::Objects().devices.push_back(std::move(device));
  return DS_OK;
}

}  // namespace win
