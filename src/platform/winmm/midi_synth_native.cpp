/*
 * Plays a parsed song by calling FluidSynth directly and rendering into the mixer. EnsureSynth
 * creates the settings and the synthesizer and loads the SoundFont; Load then gives the song to
 * one process-wide sequencer, whose Render the mixer calls for each block. Render alternates
 * between sending due events and synthesizing up to the next one. The synthesizer's own API
 * locking is switched off, so once the source is in the mix, calls into it have to be made with
 * the mixer's lock held.
 */
#include "winmm/midi_synth.h"

#include <dlfcn.h>
#include <fluidsynth.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "audio/audio.h"

namespace plat::midi {
namespace {

constexpr uint32_t SynthRate = 44100;
void LimitOpenMpThreads();
constexpr const char* DefaultSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr const char* FallbackSoundFont = "/usr/share/sounds/sf2/default-GM.sf2";

struct SettingsDeleter {
  void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
};
struct SynthDeleter {
  void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
};

class Sequencer final : public audio::Source {
 public:
  // Everything below runs with the mixer locked.
  void Render(std::span<int32_t> mix, uint32_t frames, uint32_t rate) override {
    if (!song_) return;
    LimitOpenMpThreads();
    // The time played so far is stored in baseUs_ before rate_ changes: after 44100 frames at
    // 44100 Hz it becomes 1000000 us, and counting starts again from 0 frames at the new rate.
    if (rate != rate_) {
      baseUs_ = CurrentUs();
      played_ = 0;
      rate_ = rate;
    }
    uint32_t done = 0;
    while (done < frames) {
      uint32_t n = frames - done;
      if (playing_) {
        const uint64_t now = CurrentUs();
        const auto& events = song_->events;
        while (next_ < events.size() && events[next_].timeUs <= now) Dispatch(events[next_++]);
        // Tested after the due events were sent, so events at the very end still sound. A song
        // whose End-of-Track lies later than its last event plays on in silence or decay until
        // then.
        if (next_ >= events.size() && now >= song_->lengthUs) {
          playing_ = false;
          ended_.store(true, std::memory_order_release);
        } else {
          const uint64_t target = next_ < events.size() ? std::min(events[next_].timeUs, song_->lengthUs)
                                                        : song_->lengthUs;
          // Whole frames up to the next event, rounded up: 1000 us at 44100 Hz is 44.1 frames and
          // gives 45, after which the clock reads 1020 us and the event is due. Rounding down
          // would stop just short of it.
          const uint64_t untilFrames = ((target - now) * rate + 999999) / 1000000;
          n = static_cast<uint32_t>(std::clamp<uint64_t>(untilFrames, 1, frames - done));
        }
      }
      if (audible_) {
        Synthesize(mix.subspan(2 * done, 2 * n), n, rate);
      } else {
        // Stopped: the synthesizer runs on (its reverb dies away) but is not heard.
        std::fill_n(discard_, 2 * n, 0);
        Synthesize(std::span(discard_, 2 * n), n, rate);
      }
      if (playing_) played_ += n;
      done += n;
    }
  }

  // Borrowed from Synth::synth, which owns it; set by EnsureSynth before Load can put the
  // sequencer in the mix.
  fluid_synth_t* synth = nullptr;
  std::shared_ptr<const Song> song_;
  size_t next_ = 0;
  bool playing_ = false;
  bool audible_ = true;
  uint64_t baseUs_ = 0;
  uint64_t played_ = 0;  // frames at rate_ since baseUs_
  uint32_t rate_ = SynthRate;
  std::atomic<bool> ended_{false};

  // Computed from the whole frame count each time, so rounding errors do not add up from block to
  // block.
  uint64_t CurrentUs() const { return baseUs_ + played_ * 1000000 / rate_; }

  void Seek(uint64_t us) {
    baseUs_ = us;
    played_ = 0;
    next_ = 0;
    if (song_)
      while (next_ < song_->events.size() && song_->events[next_].timeUs < us) ++next_;
  }

 private:
  void Dispatch(const Event& e) {
    const int channel = e.status & 0x0F;
    switch (e.status & 0xF0) {
      case 0x80: fluid_synth_noteoff(synth, channel, e.data1); break;
      case 0x90:
        // A note-on with velocity 0 is a note-off by the MIDI standard.
        if (e.data2) fluid_synth_noteon(synth, channel, e.data1, e.data2);
        else fluid_synth_noteoff(synth, channel, e.data1);
        break;
      case 0xA0: fluid_synth_key_pressure(synth, channel, e.data1, e.data2); break;
      case 0xB0: fluid_synth_cc(synth, channel, e.data1, e.data2); break;
      case 0xC0: fluid_synth_program_change(synth, channel, e.data1); break;
      case 0xD0: fluid_synth_channel_pressure(synth, channel, e.data1); break;
      case 0xE0: fluid_synth_pitch_bend(synth, channel, e.data1 | (e.data2 << 7)); break;
      case 0xF0:
        // The sum is made in 64 bits, so a large offset and length cannot wrap around and pass the
        // check. The stored bytes lack F0 and F7, which is the form fluid_synth_sysex takes.
        if (e.sysexLength > 0 && e.sysexOffset + static_cast<uint64_t>(e.sysexLength) <= song_->sysex.size())
          fluid_synth_sysex(synth, song_->sysex.data() + e.sysexOffset, static_cast<int>(e.sysexLength), nullptr,
                            nullptr, nullptr, 0);
        break;
      default: break;
    }
  }

  // The synthesizer runs at its own rate; other output rates are interpolated.
  void Synthesize(std::span<int32_t> mix, uint32_t frames, uint32_t rate) {
    if (rate == SynthRate) {
      for (uint32_t done = 0; done < frames;) {
        const uint32_t n = std::min<uint32_t>(frames - done, Block);
        // Left samples go to even places and right samples to odd ones, which gives the
        // interleaved layout of the mix.
        fluid_synth_write_s16(synth, static_cast<int>(n), block_, 0, 2, block_, 1, 2);
        for (uint32_t i = 0; i < 2 * n; ++i) mix[2 * done + i] += block_[i];
        done += n;
      }
      return;
    }
    // At 48000 Hz the step is 0.91875, so now and then an output frame takes no new synthesizer
    // frame; at 22050 Hz it is 2.0 and each takes two.
    const double step = static_cast<double>(SynthRate) / rate;
    for (uint32_t i = 0; i < frames; ++i) {
      while (phase_ >= 1.0) {
        previous_[0] = current_[0];
        previous_[1] = current_[1];
        if (pending_ == filled_) {
          fluid_synth_write_s16(synth, static_cast<int>(Block), block_, 0, 2, block_, 1, 2);
          pending_ = 0;
          filled_ = Block;
        }
        current_[0] = block_[2 * pending_];
        current_[1] = block_[2 * pending_ + 1];
        ++pending_;
        phase_ -= 1.0;
      }
      for (int c = 0; c < 2; ++c)
        mix[2 * i + c] += static_cast<int32_t>(previous_[c] + (current_[c] - previous_[c]) * phase_);
      phase_ += step;
    }
  }

  static constexpr uint32_t Block = 256;
  // Holds one mixer block in stereo, so a stopped Render must not be asked for more than
  // BlockFrames frames.
  int32_t discard_[2 * audio::Mixer::BlockFrames] = {};
  int16_t block_[2 * Block] = {};
  uint32_t pending_ = 0, filled_ = 0;
  // Starting at 1.0 makes the first output frame fetch a synthesizer frame before it interpolates.
  double phase_ = 1.0;
  int32_t previous_[2] = {0, 0}, current_[2] = {0, 0};
};

struct Synth {
  // Declared before synth so that it is destroyed after it: a FluidSynth synthesizer must not
  // outlive its settings.
  std::unique_ptr<fluid_settings_t, SettingsDeleter> settings;
  std::unique_ptr<fluid_synth_t, SynthDeleter> synth;
  Sequencer sequencer;
  bool inMix = false;
};
Synth& State() {
  // The mixer keeps a pointer to the sequencer inside, so this object has to stay at one address
  // while it is in the mix.
  static Synth state;
  return state;
}

// The library's OpenMP worker threads spin beside the one that renders and
// double the cost. The runtime read OMP_NUM_THREADS when it was loaded, before
// main, so each thread that calls into the synthesizer limits itself (unless
// the user chose a number).
bool UserChoseThreads = false;
void LimitOpenMpThreads() {
  thread_local bool limited = false;
  if (limited || UserChoseThreads) return;
  // Set before the lookup, so each thread searches for the function once, even when no OpenMP
  // runtime is loaded and nothing is found.
  limited = true;
  using SetThreads = void (*)(int);
  if (auto set = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"))) set(1);
}

bool Exists(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0;
}

}  // namespace

std::string SoundFontPath() {
  if (const char* env = std::getenv("OM_SOUNDFONT"); env && *env) return env;
  return Exists(DefaultSoundFont) ? DefaultSoundFont : FallbackSoundFont;
}

bool EnsureSynth(std::string& why) {
  Synth& s = State();
  if (s.synth) return true;
  const std::string font = SoundFontPath();
  if (!Exists(font)) {
    why = "no SoundFont at " + font + " (set OM_SOUNDFONT)";
    return false;
  }
  UserChoseThreads = std::getenv("OMP_NUM_THREADS") != nullptr;
  // The last argument 0 keeps a value that is already set.
  setenv("OMP_NUM_THREADS", "1", 0);  // for programs this one starts
  LimitOpenMpThreads();
  // A null handler silences a level; errors still reach FluidSynth's default output.
  fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
  fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
  fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
  s.settings.reset(new_fluid_settings());
  if (!s.settings) {
    why = "cannot make the synthesizer's settings";
    return false;
  }
  fluid_settings_setnum(s.settings.get(), "synth.sample-rate", SynthRate);
  fluid_settings_setint(s.settings.get(), "synth.cpu-cores", 1);
  fluid_settings_setnum(s.settings.get(), "synth.gain", 0.6);  // the default 0.2 is too quiet beside effects
  fluid_settings_setint(s.settings.get(), "synth.threadsafe-api", 0);  // our mixer lock serialises the calls
  // Held locally until the SoundFont has loaded. On failure it is deleted here and s.synth stays
  // empty, which the other functions take as not ready.
  std::unique_ptr<fluid_synth_t, SynthDeleter> synth(new_fluid_synth(s.settings.get()));
  if (!synth || fluid_synth_sfload(synth.get(), font.c_str(), 1) == FLUID_FAILED) {
    why = "cannot load the SoundFont " + font;
    return false;
  }
  s.synth = std::move(synth);
  s.sequencer.synth = s.synth.get();
  return true;
}

void Load(std::shared_ptr<const Song> song) {
  Synth& s = State();
  if (!s.synth) return;
  {
    std::lock_guard lock(audio::TheMixer().Mutex());
    fluid_synth_system_reset(s.synth.get());
    s.sequencer.song_ = std::move(song);
    s.sequencer.playing_ = false;
    s.sequencer.audible_ = true;
    s.sequencer.Seek(0);
    s.sequencer.ended_ = false;
  }
  if (!s.inMix) {
    audio::TheMixer().AddSource(&s.sequencer);
    s.inMix = true;
  }
}

void Unload() {
  Synth& s = State();
  if (s.inMix) {
    audio::TheMixer().RemoveSource(&s.sequencer);
    s.inMix = false;
  }
  if (!s.synth) return;
  std::lock_guard lock(audio::TheMixer().Mutex());
  // Channel -1 means all channels. This cuts the sound at once, whereas the all_notes_off in
  // SeekUs lets notes go through their release.
  fluid_synth_all_sounds_off(s.synth.get(), -1);
  s.sequencer.song_.reset();
  s.sequencer.playing_ = false;
  s.sequencer.ended_ = false;
}

void Play() {
  Synth& s = State();
  audio::Sync();
  std::lock_guard lock(audio::TheMixer().Mutex());
  if (!s.sequencer.song_) return;
  s.sequencer.ended_ = false;
  s.sequencer.playing_ = true;
  s.sequencer.audible_ = true;
}

// The position is kept, so Play goes on from the same place.
void Stop() {
  Synth& s = State();
  audio::Sync();
  std::lock_guard lock(audio::TheMixer().Mutex());
  s.sequencer.playing_ = false;
  s.sequencer.audible_ = false;
  if (s.synth) fluid_synth_all_sounds_off(s.synth.get(), -1);
}

void SeekUs(uint64_t us) {
  Synth& s = State();
  audio::Sync();
  std::lock_guard lock(audio::TheMixer().Mutex());
  s.sequencer.playing_ = false;
  // Notes still held at the end are released, so a piece that starts again does not pile them up.
  if (s.synth) fluid_synth_all_notes_off(s.synth.get(), -1);
  s.sequencer.Seek(s.sequencer.song_ ? std::min(us, s.sequencer.song_->lengthUs) : 0);
}

bool IsPlaying() {
  audio::Sync();
  std::lock_guard lock(audio::TheMixer().Mutex());
  return State().sequencer.playing_;
}

uint64_t PositionUs() {
  audio::Sync();
  std::lock_guard lock(audio::TheMixer().Mutex());
  return State().sequencer.CurrentUs();
}

bool TakeEnded() { return State().sequencer.ended_.exchange(false, std::memory_order_acq_rel); }

}  // namespace plat::midi
