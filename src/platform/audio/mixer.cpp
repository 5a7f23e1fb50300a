// The mixer: every playing voice resampled (linear interpolation), scaled,
// panned and summed with saturation, plus the other sources.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/audio.h"

namespace plat::audio {

// These are the four sample layouts RenderLocked can write. SetFormat refuses anything else before
// touching the driver, which also keeps a zero rate away from the division in MixVoice.
bool IsOutputFormat(const PcmFormat& f) {
  return (f.channels == 1 || f.channels == 2) && (f.bits == 8 || f.bits == 16) && f.rate >= 8000 &&
         f.rate <= 48000;
}

// Attenuation only: positive values clamp to unity, 32768. For example -600 gives 32768 × 10^-0.3,
// about 16423.
int32_t GainQ15(int32_t hundredthsDb) {
  if (hundredthsDb >= 0) return 32768;
  if (hundredthsDb <= -10000) return 0;
  return static_cast<int32_t>(std::lround(32768.0 * std::pow(10.0, hundredthsDb / 2000.0)));
}

// MixVoice reads only the stored gains, so a changed volume or pan is not heard until this runs.
// With volume -600 and pan 600, left becomes 16423 × 16423 >> 15 = 8231 and right stays 16423.
void Voice::UpdateGains() {
  const int32_t g = GainQ15(volume);
  // The far channel is attenuated by the pan; the near one keeps the volume.
  const int32_t left = pan > 0 ? GainQ15(-pan) : 32768;
  const int32_t right = pan < 0 ? GainQ15(pan) : 32768;
  gainLeft = static_cast<int32_t>((static_cast<int64_t>(g) * left) >> 15);
  gainRight = static_cast<int32_t>((static_cast<int64_t>(g) * right) >> 15);
}

namespace {

template <uint16_t Bits>
inline int32_t SampleAt(const uint8_t* p) {
  if constexpr (Bits == 8) {
    // Unsigned bytes centre on 128: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
    return (static_cast<int32_t>(*p) - 128) << 8;
  } else {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
  }
}

// Adds `frames` output frames of one voice to `mix`; returns false when a
// one-shot voice ran off its end.
template <uint16_t Bits, uint16_t Channels>
void MixVoice(Voice& v, int32_t* mix, uint32_t frames, uint32_t rate) {
  constexpr uint32_t Bytes = Bits / 8u;
  const uint8_t* data = v.data.data();
  // Positions are 32.32 fixed point, whole frames in the upper half. A 22050 Hz voice at a rate of
  // 44100 steps by 0x80000000, half a frame per output frame.
  const uint64_t length = static_cast<uint64_t>(v.frames) << 32;
  const uint64_t step = (static_cast<uint64_t>(v.frequency) << 32) / rate;
  const int32_t gl = v.gainLeft, gr = v.gainRight;
  // Would wrap for an empty voice, which MixAny has already turned away.
  const uint32_t last = v.frames - 1;
  uint64_t pos = v.position;
  for (uint32_t i = 0; i < frames; ++i) {
    const uint32_t index = static_cast<uint32_t>(pos >> 32);
    // Fifteen bits of fraction keep the interpolation in 32 bits: the widest difference, 65535 ×
    // 32767, still fits.
    const int32_t frac = static_cast<int32_t>((pos >> 17) & 0x7FFF);
    // The frame after the last is the first of the next loop, or silence's edge.
    const uint32_t next = index < last ? index + 1 : (v.looping ? 0 : index);
    const uint8_t* a = data + static_cast<size_t>(index) * Channels * Bytes;
    const uint8_t* b = data + static_cast<size_t>(next) * Channels * Bytes;
    int32_t l0 = SampleAt<Bits>(a), l1 = SampleAt<Bits>(b);
    int32_t left = l0 + (((l1 - l0) * frac) >> 15);
    int32_t right = left;
    if constexpr (Channels == 2) {
      const int32_t r0 = SampleAt<Bits>(a + Bytes), r1 = SampleAt<Bits>(b + Bytes);
      right = r0 + (((r1 - r0) * frac) >> 15);
    }
    mix[2 * i] += (left * gl) >> 15;
    mix[2 * i + 1] += (right * gr) >> 15;
    pos += step;
    if (pos >= length) {
      if (!v.looping) {
        // A finished one-shot is rewound, and MixBlock skips it from the next block on.
        v.playing = false;
        pos = 0;
        break;
      }
      // A remainder, not one subtraction, since a single step can pass a very short loop several
      // times.
      pos %= length;
    }
  }
  v.position = pos;
}

void MixAny(Voice& v, int32_t* mix, uint32_t frames, uint32_t rate) {
  if (v.frames == 0 || v.data.empty()) {
    v.playing = false;
    return;
  }
  if (v.bits == 8) {
    if (v.channels == 2) MixVoice<8, 2>(v, mix, frames, rate);
    else MixVoice<8, 1>(v, mix, frames, rate);
  } else {
    if (v.channels == 2) MixVoice<16, 2>(v, mix, frames, rate);
    else MixVoice<16, 1>(v, mix, frames, rate);
  }
}

}  // namespace

Mixer::Mixer() : mix_(2 * BlockFrames), clipped_(2 * BlockFrames) {
  voices_.reserve(1024);
  sources_.reserve(8);
}

// Only the pointer is kept, so a voice must be removed before it is destroyed.
void Mixer::AddVoice(Voice* voice) {
  std::lock_guard lock(mutex_);
  voices_.push_back(voice);
}

void Mixer::RemoveVoice(Voice* voice) {
  std::lock_guard lock(mutex_);
  std::erase(voices_, voice);
}

void Mixer::AddSource(Source* source) {
  std::lock_guard lock(mutex_);
  if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void Mixer::RemoveSource(Source* source) {
  std::lock_guard lock(mutex_);
  std::erase(sources_, source);
}

void Mixer::SetCapture(CaptureSink* sink) {
  std::lock_guard lock(mutex_);
  capture_ = sink;
}

void Mixer::SetTap(CaptureSink* sink) {
  std::lock_guard lock(mutex_);
  tap_ = sink;
}

// Expects at most BlockFrames frames, the size of both buffers. Saturation waits until everything
// is summed, so 30000 + 10000 - 20000 gives 20000 instead of clipping midway.
void Mixer::MixBlock(uint32_t frames, uint32_t rate) {
  std::fill_n(mix_.begin(), 2 * frames, 0);
  for (Voice* v : voices_)
    if (v->playing) MixAny(*v, mix_.data(), frames, rate);
  for (Source* s : sources_) s->Render(std::span(mix_.data(), 2 * frames), frames, rate);
  for (uint32_t i = 0; i < 2 * frames; ++i)
    clipped_[i] = static_cast<int16_t>(std::clamp(mix_[i], -32768, 32767));
}

// Takes no lock itself; the caller must hold the mutex that guards the lists and sinks.
void Mixer::RenderLocked(std::span<uint8_t> out, uint32_t frames, const PcmFormat& format) {
  const uint32_t align = format.BlockAlign();
  size_t written = 0;
  while (frames > 0) {
    const uint32_t n = std::min(frames, BlockFrames);
    MixBlock(n, format.rate);
    // Sinks get 16-bit stereo whatever the output format; only the rate follows it.
    if (capture_) capture_->Put(std::span<const int16_t>(clipped_.data(), 2 * n), format.rate);
    if (tap_) tap_->Put(std::span<const int16_t>(clipped_.data(), 2 * n), format.rate);
    // With no output buffer the mix still runs, so cursors advance and sinks are fed.
    if (!out.empty()) {
      uint8_t* dst = out.data() + written;
      for (uint32_t i = 0; i < n; ++i) {
        const int32_t l = clipped_[2 * i], r = clipped_[2 * i + 1];
        if (format.channels == 2) {
          if (format.bits == 16) {
            const int16_t s[2] = {static_cast<int16_t>(l), static_cast<int16_t>(r)};
            std::memcpy(dst + 4 * i, s, 4);
          } else {
            dst[2 * i] = static_cast<uint8_t>((l >> 8) + 128);
            dst[2 * i + 1] = static_cast<uint8_t>((r >> 8) + 128);
          }
        } else {
          // Averaging keeps mono within 16 bits without another clamp.
          const int32_t m = (l + r) / 2;
          if (format.bits == 16) {
            const int16_t s = static_cast<int16_t>(m);
            std::memcpy(dst + 2 * i, &s, 2);
          } else {
            dst[i] = static_cast<uint8_t>((m >> 8) + 128);
          }
        }
      }
      written += static_cast<size_t>(n) * align;
    }
    frames -= n;
  }
}

}  // namespace plat::audio
